# The photo sheet over a crash with the real executable of the program folder: the journal, what a
# close, a kill and a signal do to it, and --keep-shots.
fb_add_test(tst_sheetprocess SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sheetprocess.cpp
            ${CMAKE_CURRENT_LIST_DIR}/boothwindow.h ${CMAKE_CURRENT_LIST_DIR}/screenpixels.h
            LIBS fb_app PkgConfig::XCB)
target_compile_definitions(tst_sheetprocess PRIVATE FB_PROGRAM_EXE="$<TARGET_FILE:framebooth>"
                                                   FB_KIOSK="${CMAKE_SOURCE_DIR}/scripts/kiosk.sh")
add_dependencies(tst_sheetprocess framebooth)
# Some twenty starts of the booth, each with its splash: more than the usual cap on a busy machine.
set_tests_properties(tst_sheetprocess PROPERTIES TIMEOUT 900)
