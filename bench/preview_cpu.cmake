add_executable(preview_cpu ${CMAKE_CURRENT_LIST_DIR}/preview_cpu.cpp)
target_link_libraries(preview_cpu PRIVATE fb_capture)
set_target_properties(preview_cpu PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
