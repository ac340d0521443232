fb_add_test(tst_screenawake SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screenawake.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
            ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h LIBS fb_app Qt6::DBus PkgConfig::XCB PkgConfig::XCB_AWAKE)
