target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SoftOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoftOptions.h)
