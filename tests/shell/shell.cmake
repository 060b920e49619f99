add_unit_test(settings_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
  LIBS configurator_core GTest::gtest_main)

add_unit_test(shell_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ConfigurationDialogsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShellScreenshots.cpp
          ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
