# Marketloom.exe, the program (Windows tree only).
if(WIN32)
  add_executable(Marketloom WIN32 main.cpp)
  target_link_options(Marketloom PRIVATE -municode)
  target_link_libraries(Marketloom PRIVATE ml_desktop ml_common ml_warnings)
endif()
