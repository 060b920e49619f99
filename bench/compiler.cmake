# Compile of the largest configuration, with and without writing the bank files.
find_package(benchmark REQUIRED)
add_executable(bench_compiler ${CMAKE_CURRENT_LIST_DIR}/CompilerBench.cpp)
target_link_libraries(bench_compiler PRIVATE configurator_core benchmark::benchmark)
