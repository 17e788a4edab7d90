# The list control and the image lists, a library of their own beside pelorin_ui.
add_library(pelorin_uiviews STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp ${CMAKE_CURRENT_LIST_DIR}/ImageList.h
  ${CMAKE_CURRENT_LIST_DIR}/ListView.cpp ${CMAKE_CURRENT_LIST_DIR}/ListView.h)
target_link_libraries(pelorin_uiviews PUBLIC pelorin_options Qt6::Widgets)
target_link_libraries(pelorin_platform INTERFACE pelorin_uiviews)
