add_unit_test(integration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WholeProgramTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
