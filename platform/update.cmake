target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EchoClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortList.cpp)
