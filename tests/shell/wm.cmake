# The window set under the openbox window manager, and on screens of several sizes and scales.
fb_add_test(tst_wm WINDOW_MANAGER
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wm.cpp ${CMAKE_CURRENT_LIST_DIR}/wmhelpers.h
                    ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h
            LIBS fb_app PkgConfig::XCB)
target_compile_definitions(tst_wm PRIVATE FRAMEBOOTH_EXE="$<TARGET_FILE:framebooth>")
add_dependencies(tst_wm framebooth)
fb_add_test(tst_screens
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/wmhelpers.h
                    ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h
            LIBS fb_app PkgConfig::XCB)
