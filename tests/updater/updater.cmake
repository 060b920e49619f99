add_unit_test(updater_protocol_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BootProtocolTest.cpp
  LIBS updater_core GTest::gtest_main)
add_unit_test(updater_sequence_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateSequenceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateFilesTest.cpp
  LIBS updater_core GTest::gtest_main)
