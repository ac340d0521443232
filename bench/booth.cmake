foreach(b bench_startup bench_border_step bench_shot)
    add_executable(${b} ${CMAKE_CURRENT_LIST_DIR}/${b}.cpp ${CMAKE_CURRENT_LIST_DIR}/benchutil.h)
    target_link_libraries(${b} PRIVATE fb_app)
endforeach()
