# The updater's logic: link thread, boot loader operations, update sequence, console host.
target_sources(updater_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BootProtocol.h
  ${CMAKE_CURRENT_LIST_DIR}/BootProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryMap.h
  ${CMAKE_CURRENT_LIST_DIR}/MemoryMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootLink.h
  ${CMAKE_CURRENT_LIST_DIR}/Tarm_SER.h
  ${CMAKE_CURRENT_LIST_DIR}/Tarm_SER.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootOperations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateOptions.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusCodes.h
  ${CMAKE_CURRENT_LIST_DIR}/StatusCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateSequence.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateSequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgressLine.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgressLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleHost.h
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleHost.cpp)
find_package(Threads REQUIRED)
target_link_libraries(updater_core PUBLIC Threads::Threads)

# The window, in a small library of its own so that tests can show it.
add_library(updater_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TFUpdate.h
  ${CMAKE_CURRENT_LIST_DIR}/TFUpdate.cpp)
target_link_libraries(updater_gui PUBLIC updater_core Qt6::Widgets)

add_executable(Ser_94863_Update ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Ser_94863_Update PRIVATE updater_gui platform_gui)
