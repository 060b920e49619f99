add_unit_test(serial_port_list_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialPortListTest.cpp
  LIBS platform GTest::gtest_main)
