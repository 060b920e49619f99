add_unit_test(commandline_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  LIBS platform GTest::gtest_main)
