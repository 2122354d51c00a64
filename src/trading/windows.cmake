# The texts of the position book and the current bar (portable), and the trading panel with the
# large number windows (Windows tree).
add_library(ml_position_texts STATIC position_texts.cpp)
target_link_libraries(ml_position_texts PUBLIC ml_trading ml_common PRIVATE ml_bardata ml_warnings)

ml_add_gtest(position_texts_test SOURCES position_texts_test.cpp
             LIBS ml_position_texts ml_test_support)
