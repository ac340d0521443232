fb_add_test(tst_bitmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bitmap.cpp LIBS fb_widgets)
# Compares the decoder with Qt's reader on the border catalogue the build draws.
target_compile_definitions(tst_bitmap PRIVATE FB_PROGRAM_DIR="${FB_PROGRAM_DIR}")
add_dependencies(tst_bitmap fb_program_data)
