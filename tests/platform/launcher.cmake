# A tiny program that reports its arguments, kept out of the workspace folder.
add_executable(argv_dump ${CMAKE_CURRENT_LIST_DIR}/ArgvDump.cpp)
set_target_properties(argv_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-helpers)

add_unit_test(launcher_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessLauncherTest.cpp ${GUI_TEST_MAIN}
  LIBS platform)
add_dependencies(launcher_tests argv_dump)
target_compile_definitions(launcher_tests PRIVATE ARGV_DUMP_PATH="$<TARGET_FILE:argv_dump>")
