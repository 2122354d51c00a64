# Start-up rules (portable): settings keys, window placement, market presets, stored start date.
add_library(ml_setup STATIC "${CMAKE_CURRENT_LIST_DIR}/startup.cpp")
target_link_libraries(ml_setup PUBLIC ml_common ml_bardata PRIVATE ml_warnings)

ml_add_gtest(setup_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp"
  LIBS ml_setup ml_test_support)

# The setup window, the start-up and shut-down, the splash window, and their skins. The
# resource file goes into every program that links the windows: the linker takes nothing from a
# static library that no symbol asks for.
if(WIN32)
  target_sources(ml_forms
    PRIVATE "${CMAKE_CURRENT_LIST_DIR}/form1.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/form1_startup.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/frm_splash.cpp"
    INTERFACE "${CMAKE_CURRENT_LIST_DIR}/setup.rc")
  target_link_libraries(ml_forms PUBLIC ml_setup ml_bardata ml_portfoliodb ml_registry_facts)
  # The resource compiler's output follows the pictures it packs.
  file(GLOB _setup_skins CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/setup/*")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/setup.rc"
    PROPERTIES OBJECT_DEPENDS "${_setup_skins}")
endif()

if(WIN32)
  ml_add_gtest(setup_win_test
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/form1_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/frm_splash_test.cpp"
    LIBS ml_forms ml_test_support)
endif()
