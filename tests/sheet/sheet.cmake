foreach(t tst_sheet tst_print)
    fb_add_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h
                ${CMAKE_SOURCE_DIR}/tests/booth/controlrows.h ${CMAKE_SOURCE_DIR}/tests/shell/xhelpers.h LIBS fb_app
                PkgConfig::XCB)
endforeach()
target_link_libraries(tst_print PRIVATE tst_cups_fixture)
# The drag test reads the cursor on screen through the X server's XFixes extension.
target_link_libraries(tst_sheet PRIVATE PkgConfig::XCB_XFIXES)
