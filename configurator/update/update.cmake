# Logic of the update front-ends (no widgets).
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EthernetUpdateFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialUpdateCommand.h)

# The Ethernet and serial update dialogs.
target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateDialogParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootSer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootTCP.cpp)
