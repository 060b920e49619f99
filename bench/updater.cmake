# The serial link's throughput against the simulated boot loader (run by hand; prints figures).
add_executable(bench_updater_link ${CMAKE_CURRENT_LIST_DIR}/UpdaterLinkBench.cpp)
target_link_libraries(bench_updater_link PRIVATE updater_core)
if(TARGET bootsim)
  add_dependencies(bench_updater_link bootsim)
endif()
