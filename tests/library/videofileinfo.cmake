pelorin_add_test(test_videofileinfo SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_videofileinfo.cpp
  LIBS pelorin_videofileinfo pelorin_capture_testsupport TIMEOUT 120)
