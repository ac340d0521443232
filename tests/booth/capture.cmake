fb_add_test(tst_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capture.cpp LIBS fb_capture PkgConfig::XCB)
# Again on an X server that shares no memory with its clients: the frames then go through the socket.
fb_add_test_run(tst_capture tst_capture_noshm --xvfb -extension --xvfb MIT-SHM)
# The cameras come from a device provider of the test's own.
fb_add_test(tst_camerawatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_camerawatch.cpp LIBS fb_capture)
