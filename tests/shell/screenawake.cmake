fb_add_test(tst_screenawake SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screenawake.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
            ${CMAKE_CURRENT_LIST_DIR}/boothwindow.h ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h
            LIBS fb_app Qt6::DBus PkgConfig::XCB PkgConfig::XCB_AWAKE)
target_compile_definitions(tst_screenawake PRIVATE FB_BOOTH="$<TARGET_FILE:framebooth>")
add_dependencies(tst_screenawake framebooth)
