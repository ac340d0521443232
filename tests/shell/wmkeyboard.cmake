# The real booth and the keyboard under each window manager a desktop may run: the same executable,
# one test per window manager.
fb_add_test(tst_wmkeyboard WINDOW_MANAGERS openbox xfwm4 icewm fluxbox metacity
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wmkeyboard.cpp ${CMAKE_CURRENT_LIST_DIR}/wmhelpers.h
                    ${CMAKE_CURRENT_LIST_DIR}/boothprocess.h
            LIBS fb_app PkgConfig::XCB)
target_compile_definitions(tst_wmkeyboard PRIVATE FB_PROGRAM_EXE="$<TARGET_FILE:framebooth>")
add_dependencies(tst_wmkeyboard framebooth)
