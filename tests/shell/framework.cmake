fb_add_test(tst_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_files.cpp LIBS fb_widgets fb_shell)
fb_add_test(tst_forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_forms.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
            LIBS fb_widgets PkgConfig::XCB)
fb_add_test(tst_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_controls.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
            LIBS fb_widgets PkgConfig::XCB)
