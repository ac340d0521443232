# The keyboard after dialogs and windows close: under a bare X server and under a window manager.
foreach(t tst_focus tst_focus_wm)
    set(wm)
    if(t STREQUAL tst_focus_wm)
        set(wm WINDOW_MANAGER)
    endif()
    fb_add_test(${t} ${wm}
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_focus.cpp ${CMAKE_CURRENT_LIST_DIR}/xhelpers.h
                        ${CMAKE_CURRENT_LIST_DIR}/wmhelpers.h ${CMAKE_SOURCE_DIR}/tests/booth/boothfixture.h
                LIBS fb_app PkgConfig::XCB)
endforeach()
