add_unit_test(integration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WholeProgramTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SerialUpdatePathTest.cpp
          ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
target_compile_definitions(integration_tests PRIVATE LUMARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The serial path runs the real updater against the simulated device.
if(TARGET Ser_94863_Update AND TARGET bootsim)
  add_dependencies(integration_tests Ser_94863_Update bootsim)
endif()
