# The MetaStock data library: reader and writer of MetaStock data folders (portable), with the
# platform's answer to "is this file held by another program".
add_library(ml_metastock STATIC
  "${CMAKE_CURRENT_LIST_DIR}/metastock_format.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/metastock_decode.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/file_io.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/metastock_folder.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/bar_reader.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/bar_writer.cpp")
if(WIN32)
  target_sources(ml_metastock PRIVATE "${CMAKE_CURRENT_LIST_DIR}/win32/file_use_win32.cpp")
  target_link_libraries(ml_metastock PRIVATE ml_win)
else()
  target_sources(ml_metastock PRIVATE "${CMAKE_CURRENT_LIST_DIR}/file_use_posix.cpp")
endif()
target_link_libraries(ml_metastock PUBLIC ml_common PRIVATE ml_warnings)
# Decoding whole securities is the hot loop of loading; -O3 lets the compiler vectorise it.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/metastock_decode.cpp"
                              PROPERTIES COMPILE_OPTIONS "-O3")
endif()

ml_add_gtest(metastock_test
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/metastock_format_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/bar_reader_test.cpp"
          "${CMAKE_CURRENT_LIST_DIR}/bar_writer_test.cpp"
  LIBS ml_metastock ml_test_support)

# The fuzzer's kept inputs, replayed as an ordinary test on both trees.
ml_add_gtest(metastock_regression_test
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/metastock_regression_test.cpp"
          "${PROJECT_SOURCE_DIR}/fuzz/metastock_harness.cpp"
  LIBS ml_metastock)
target_include_directories(metastock_regression_test PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
if(CMAKE_CROSSCOMPILING)
  target_compile_definitions(metastock_regression_test
    PRIVATE "ML_FUZZ_REGRESSIONS=\"Z:${PROJECT_SOURCE_DIR}/fuzz/regressions\"")
else()
  target_compile_definitions(metastock_regression_test
    PRIVATE "ML_FUZZ_REGRESSIONS=\"${PROJECT_SOURCE_DIR}/fuzz/regressions\"")
endif()

