fb_add_test(tst_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
            LIBS fb_app PkgConfig::XCB)
