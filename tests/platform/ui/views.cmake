pelorin_add_test(test_imagelist SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_imagelist.cpp LIBS pelorin_uiviews)
pelorin_add_test(test_listview SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listview.cpp LIBS pelorin_uiviews)
