add_unit_test(compiler_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeneralParametersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntryTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BankATest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompileSequenceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExampleConfigurationTest.cpp
  LIBS configurator_core GTest::gtest_main)

# Runs the built lumaro-compile from LUMARO_BIN_DIR.
add_unit_test(lumaro_compile_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LumaroCompileTest.cpp
  LIBS configurator_core GTest::gtest_main)
add_dependencies(lumaro_compile_tests lumaro-compile)

add_unit_test(bank_files_kill_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BankFilesKillTest.cpp
  LIBS configurator_core GTest::gtest_main)
add_dependencies(bank_files_kill_tests lumaro-compile)
