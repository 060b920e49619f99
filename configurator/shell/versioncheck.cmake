target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VersionCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp)
