# The simulated boot loader, driven over its pseudo-terminal by the test's own frame writer.
add_unit_test(bootsim_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BootsimTest.cpp
  LIBS Qt6::Core GTest::gtest_main
  TIMEOUT 120)
add_dependencies(bootsim_tests bootsim)
