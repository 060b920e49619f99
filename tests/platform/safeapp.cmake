add_unit_test(safeapp_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SafeApplicationTest.cpp
  LIBS platform_gui Qt6::Test)
