fb_add_test(tst_cues SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cues.cpp LIBS fb_shell)
