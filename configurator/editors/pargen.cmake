# The communication settings dialog; its widget-free logic goes into the core library.
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParGenForm.cpp)
target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CategoryPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParGen2.cpp)
