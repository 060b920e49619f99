# Which folder is the workspace, its first-use seeding and the search for the
# programs the configurator starts (logic, no widgets); the start of the main window on it.
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Workspace.cpp)
target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp)
