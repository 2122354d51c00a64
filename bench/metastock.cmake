# The MetaStock data library's speed against bare system-call floors (host tree).
add_executable(metastock_bench "${CMAKE_CURRENT_LIST_DIR}/metastock_bench.cpp")
target_link_libraries(metastock_bench PRIVATE ml_metastock benchmark::benchmark ml_warnings)
