# Security listing and bar loading, working copy, bar stepping, date texts: the bar data
# operations of the replay, on top of the MetaStock data library.
add_library(ml_bardata STATIC
  "${CMAKE_CURRENT_LIST_DIR}/bar_stepping.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/date_text.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/period_rule.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/security_list.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/working_copy.cpp")
target_link_libraries(ml_bardata PUBLIC ml_metastock ml_common PRIVATE ml_warnings)

ml_add_gtest(bardata_test
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/bar_stepping_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/date_text_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/period_rule_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/security_list_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/working_copy_test.cpp"
  LIBS ml_bardata ml_test_support)
