add_unit_test(options_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoftOptionsTest.cpp ${GUI_TEST_MAIN}
  LIBS configurator_gui Qt6::Test)
target_compile_definitions(options_dialog_test PRIVATE
  LUMARO_TEMPLATE_DIR="${PROJECT_SOURCE_DIR}/workspace-template")

add_unit_test(version_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoopbackHttpServer.cpp
          ${GUI_TEST_MAIN}
  LIBS configurator_core
  TIMEOUT 60)

add_unit_test(language_template_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageTemplateTest.cpp
  LIBS configurator_core Qt6::Gui GTest::gtest_main)
target_compile_definitions(language_template_test PRIVATE
  LUMARO_TEMPLATE_DIR="${PROJECT_SOURCE_DIR}/workspace-template")
