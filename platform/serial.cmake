target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SerialPort.h
  ${CMAKE_CURRENT_LIST_DIR}/SerialPort.cpp)
