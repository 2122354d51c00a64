# Replay control and feed loop, the charting application's automation and the status line
# (portable, over ports and views); the navigation panel and the Win32 charting-application port
# go into the program's window library.
add_library(ml_replay STATIC
  "${CMAKE_CURRENT_LIST_DIR}/chart_automation.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/keys.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/replay_control.cpp")
target_link_libraries(ml_replay
  PUBLIC ml_common ml_bardata ml_portfoliodb ml_trading ml_registry_facts PRIVATE ml_warnings)

ml_add_gtest(replay_test
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/chart_automation_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/replay_control_test.cpp"
  LIBS ml_replay ml_test_support)

# The navigation panel and the Win32 charting application; the skin's resource file is compiled
# into every program that links the window library (a resource object inside a static library is
# never pulled in).
if(WIN32)
  target_sources(ml_forms PRIVATE
    "${CMAKE_CURRENT_LIST_DIR}/form2.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/replay_forms.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/win32/win32_chart_app.cpp"
    INTERFACE "${CMAKE_CURRENT_LIST_DIR}/replay_windows.rc")
  target_link_libraries(ml_forms PUBLIC ml_replay)

  ml_add_gtest(replay_win_test
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/form2_test.cpp"
    LIBS ml_forms ml_test_support)
endif()

# A fresh start against the stand-in MSWIN.EXE: it needs the foreground, so it runs alone.
if(WIN32)
  add_executable(replay_e2e "${CMAKE_CURRENT_LIST_DIR}/replay_e2e.cpp")
  target_link_libraries(replay_e2e PRIVATE ml_forms ml_test_support GTest::gtest GTest::gtest_main
                                           ml_warnings)
  target_compile_definitions(replay_e2e PRIVATE ML_MSWIN_DIR="$<TARGET_FILE_DIR:MSWIN>")
  add_dependencies(replay_e2e MSWIN)
  add_test(NAME replay_e2e COMMAND replay_e2e)
  set_tests_properties(replay_e2e PROPERTIES TIMEOUT ${ML_TEST_TIMEOUT} RUN_SERIAL TRUE)
endif()
