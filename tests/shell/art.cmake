# The embedded pictures and the program folder's generated sounds, border catalogue and help file.
fb_add_test(tst_art SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_art.cpp LIBS fb_art Qt6::Gui)
target_compile_definitions(tst_art PRIVATE FB_PROGRAM_DIR="${FB_PROGRAM_DIR}" FB_ARTGEN="$<TARGET_FILE:artgen>")
add_dependencies(tst_art fb_program_data)
