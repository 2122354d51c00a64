# Marketloom.exe and the program object (Windows tree only).
if(WIN32)
  add_library(ml_program INTERFACE)
  target_link_libraries(ml_program INTERFACE ml_desktop ml_common ml_portfoliodb ml_trading)

  add_executable(Marketloom WIN32 main.cpp)
  target_link_options(Marketloom PRIVATE -municode)
  target_link_libraries(Marketloom PRIVATE ml_forms ml_warnings)

  ml_add_gtest(program_test SOURCES program_test.cpp LIBS ml_forms ml_test_support)
endif()

if(WIN32)
  target_sources(ml_forms PRIVATE program.cpp)
  target_link_libraries(ml_forms PUBLIC ml_program PRIVATE ml_warnings)
endif()
