# lumaro-station end to end: the real station, real updaters, simulated devices.
if(TARGET lumaro-station AND TARGET updater_e2e_support)
  add_unit_test(station_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StationTest.cpp
    LIBS updater_e2e_support GTest::gtest_main
    TIMEOUT 180)
  add_dependencies(station_tests lumaro-station bootsim Ser_94863_Update)
endif()
