# Table editors: the grid models (no widgets) in the core library, the grid and
# the two dialogs in the GUI library.
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TableCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslateTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoutingTableModel.cpp)
target_sources(configurator_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TableGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableEditorDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFTranslateTable_863.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFRouting_Slave_Address.cpp)
