add_unit_test(compiler_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeneralParametersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntryTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BankATest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompileSequenceTest.cpp
  LIBS configurator_core GTest::gtest_main)
