# Video file facts and first frames, asked of the capture layer.
add_library(pelorin_videofileinfo STATIC ${CMAKE_CURRENT_LIST_DIR}/VideoFileInfo.cpp)
target_link_libraries(pelorin_videofileinfo PUBLIC pelorin_options pelorin_capture PRIVATE pelorin_image)
