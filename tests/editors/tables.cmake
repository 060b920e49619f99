add_unit_test(TableModelsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableModelsTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_core Qt6::Test)
add_unit_test(TableEditorsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableEditorsTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
