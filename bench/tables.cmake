# Table editors: loading and saving a full 1400-row var.xml.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_tables ${CMAKE_CURRENT_LIST_DIR}/TablesBench.cpp)
  target_link_libraries(bench_tables PRIVATE configurator_gui benchmark::benchmark)
endif()
