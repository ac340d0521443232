fb_add_test(tst_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capture.cpp LIBS fb_capture PkgConfig::XCB)
