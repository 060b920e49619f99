add_unit_test(echo_client_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EchoClientTest.cpp
  LIBS platform GTest::gtest_main)
