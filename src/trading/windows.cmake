# The texts of the position book and the current bar (portable), and the trading panel with the
# large number windows (Windows tree).
add_library(ml_position_texts STATIC position_texts.cpp)
target_link_libraries(ml_position_texts PUBLIC ml_trading ml_common PRIVATE ml_bardata ml_warnings)

ml_add_gtest(position_texts_test SOURCES position_texts_test.cpp
             LIBS ml_position_texts ml_test_support)

# The windows go into the one library of all windows; the skin's resource file is compiled into
# every program that links it, since a resource object inside a static library is never pulled in.
if(WIN32)
  target_sources(ml_forms PRIVATE form3.cpp big_numbers.cpp
                 INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/trading_windows.rc")
  target_link_libraries(ml_forms PUBLIC ml_position_texts ml_trading ml_desktop)
endif()

if(WIN32)
  ml_add_gtest(trading_windows_test SOURCES trading_windows_test.cpp
               LIBS ml_forms ml_test_support)
endif()
