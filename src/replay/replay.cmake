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
