# Start-up rules (portable): settings keys, window placement, market presets, stored start date.
add_library(ml_setup STATIC "${CMAKE_CURRENT_LIST_DIR}/startup.cpp")
target_link_libraries(ml_setup PUBLIC ml_common ml_bardata PRIVATE ml_warnings)

ml_add_gtest(setup_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp"
  LIBS ml_setup ml_test_support)
