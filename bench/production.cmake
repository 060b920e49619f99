# Production figures: line ends and many devices at once (run by hand; prints figures).
add_executable(bench_production ${CMAKE_CURRENT_LIST_DIR}/ProductionBench.cpp)
target_link_libraries(bench_production PRIVATE Qt6::Core)
foreach(_program bootsim Ser_94863_Update lumaro-station)
  if(TARGET ${_program})
    add_dependencies(bench_production ${_program})
  endif()
endforeach()
