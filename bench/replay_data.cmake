# What one replay step and one working-copy build cost on a security of 65,000 bars, next to
# the data library calls they are made of.
add_executable(replay_data_bench "${CMAKE_CURRENT_LIST_DIR}/replay_data_bench.cpp")
target_link_libraries(replay_data_bench PRIVATE ml_bardata ml_test_support benchmark::benchmark
                                                benchmark::benchmark_main ml_warnings)
