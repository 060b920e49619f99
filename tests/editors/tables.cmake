add_unit_test(TableModelsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableModelsTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_core Qt6::Test)
add_unit_test(TableEditorsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableEditorsTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)

# Not a test: renders the two editors to PNG files for a look (tables_screenshots OUTPUT_DIR).
add_executable(tables_screenshots ${CMAKE_CURRENT_LIST_DIR}/TableEditorsScreenshots.cpp)
target_link_libraries(tables_screenshots PRIVATE configurator_gui test_support Qt6::Test)

# Not a test: renders every window, page and mode to PNG files (dialog_shots OUTPUT_DIR).
add_executable(dialog_shots ${PROJECT_SOURCE_DIR}/tests/shots/DialogShots.cpp)
target_link_libraries(dialog_shots PRIVATE configurator_gui test_support Qt6::Test GTest::gtest)
