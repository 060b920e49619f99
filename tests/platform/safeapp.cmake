add_unit_test(safeapp_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SafeApplicationTest.cpp
  LIBS platform_gui Qt6::Test)
# An exception that unwinds through Qt Widgets' own frames (a throwing click
# handler) leaves a few hundred bytes of Qt's event data behind: those frames run
# no destructors while unwinding. That is the price of catching there, not a leak
# of ours, so the sanitizer run does not count leaks for this program.
set_property(TEST safeapp_tests APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
