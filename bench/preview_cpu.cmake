add_executable(preview_cpu ${CMAKE_CURRENT_LIST_DIR}/preview_cpu.cpp)
target_link_libraries(preview_cpu PRIVATE fb_capture)
