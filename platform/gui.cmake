# The application object with the one error handler, shared by both programs'
# windows. Kept apart from `platform`, which stays free of widgets.
add_library(platform_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gui/SafeApplication.cpp)
target_link_libraries(platform_gui PUBLIC Qt6::Widgets)
