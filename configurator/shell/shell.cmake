# Settings file (logic) and the main window with its configuration dialogs.
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp)
target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/New_Project.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenConf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumaroneFirmWare.cpp)
target_link_libraries(configurator_gui PUBLIC platform_gui)
