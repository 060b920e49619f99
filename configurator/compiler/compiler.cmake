# The configuration compiler: device records, images and bank files.
target_sources(configurator_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ByteField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectSources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigurationCompiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralParameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EntryTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankA.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Compiler.cpp)
