add_unit_test(update_logic_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EthernetUpdateFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ConnectionCheckTest.cpp
  LIBS configurator_core GTest::gtest_main)

add_unit_test(update_dialog_tests
  SOURCES ${GUI_TEST_MAIN}
          ${CMAKE_CURRENT_LIST_DIR}/BootTCPTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/BootSerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/UpdateScreenshots.cpp
  LIBS configurator_gui Qt6::Test)
