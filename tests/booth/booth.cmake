foreach(t tst_booth tst_catalogue tst_shot tst_camera tst_badborders)
    fb_add_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/boothfixture.h
                ${CMAKE_CURRENT_LIST_DIR}/controlrows.h ${CMAKE_SOURCE_DIR}/tests/shell/xhelpers.h LIBS fb_app
                PkgConfig::XCB)
endforeach()
