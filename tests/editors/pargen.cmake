add_unit_test(pargen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParGenFormTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ParGen2Test.cpp ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
