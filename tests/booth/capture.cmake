fb_add_test(tst_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capture.cpp LIBS fb_capture PkgConfig::XCB)
# The cameras come from a device provider of the test's own.
fb_add_test(tst_camerawatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_camerawatch.cpp LIBS fb_capture)
