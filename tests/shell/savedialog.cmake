fb_add_test(tst_savedialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_savedialog.cpp LIBS fb_widgets)
