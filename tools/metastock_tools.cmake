# Data tools on both trees: mkdata writes sample MetaStock folders with our writer; bardump
# prints a folder's securities or one security's bars.
add_executable(mkdata "${CMAKE_CURRENT_LIST_DIR}/mkdata.cpp")
target_link_libraries(mkdata PRIVATE ml_metastock ml_warnings)
add_executable(bardump "${CMAKE_CURRENT_LIST_DIR}/bardump.cpp")
target_link_libraries(bardump PRIVATE ml_metastock ml_warnings)

# The two tools together on the host: a sample folder written, listed and dumped, twice the same.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME metastock_tools_sample
           COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/metastock_tools_test.sh" $<TARGET_FILE:mkdata>
                   $<TARGET_FILE:bardump> "${CMAKE_CURRENT_BINARY_DIR}/metastock_tools_test")
  set_tests_properties(metastock_tools_sample PROPERTIES TIMEOUT ${ML_TEST_TIMEOUT})
endif()
