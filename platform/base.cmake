target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncher.h
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
