add_unit_test(updater_protocol_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BootProtocolTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgressLineTest.cpp
  LIBS updater_core GTest::gtest_main)
add_unit_test(updater_sequence_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateSequenceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateFilesTest.cpp
  LIBS updater_core GTest::gtest_main)

# End to end: the headless updater against the simulated boot loader.
if(TARGET bootsim)
  add_library(updater_e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/BootsimHarness.cpp)
  target_link_libraries(updater_e2e_support PUBLIC Qt6::Core)
  add_unit_test(updater_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndToEndTest.cpp
    LIBS updater_e2e_support updater_core GTest::gtest_main
    TIMEOUT 120)
  add_dependencies(updater_e2e_tests bootsim Ser_94863_Update)
endif()
if(TARGET bootsim)
  add_unit_test(updater_e2e_fault_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndToEndFaultsTest.cpp
    LIBS updater_e2e_support updater_core GTest::gtest_main
    TIMEOUT 120)
  add_dependencies(updater_e2e_fault_tests bootsim Ser_94863_Update)
  add_unit_test(updater_e2e_progress_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndToEndProgressTest.cpp
    LIBS updater_e2e_support updater_core GTest::gtest_main
    TIMEOUT 120)
  add_dependencies(updater_e2e_progress_tests bootsim Ser_94863_Update)
  add_unit_test(updater_e2e_silent_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndToEndSilentTest.cpp
    LIBS updater_e2e_support updater_core GTest::gtest_main
    TIMEOUT 120)
  add_dependencies(updater_e2e_silent_tests bootsim Ser_94863_Update)
endif()
if(TARGET bootsim)
  add_unit_test(updater_e2e_failure_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndToEndFailuresTest.cpp
    LIBS updater_e2e_support updater_core GTest::gtest_main
    TIMEOUT 120)
  add_dependencies(updater_e2e_failure_tests bootsim Ser_94863_Update)
endif()
add_unit_test(updater_link_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialLinkTest.cpp
  LIBS updater_core GTest::gtest_main)
if(TARGET bootsim)
  add_unit_test(updater_window_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdaterWindowTest.cpp ${GUI_TEST_MAIN}
    LIBS updater_gui updater_e2e_support Qt6::Test
    TIMEOUT 120)
  add_dependencies(updater_window_tests bootsim)
endif()
