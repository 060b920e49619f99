add_unit_test(workspace_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkspaceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
          ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
