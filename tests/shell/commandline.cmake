# The command line, the choice of X11, Qt's translations and the one-booth guard; the process tests
# start the real executable of the program folder.
fb_add_test(tst_commandline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commandline.cpp LIBS fb_app)
fb_add_test(tst_boothprocess SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boothprocess.cpp
            ${CMAKE_CURRENT_LIST_DIR}/boothprocess.h LIBS fb_app PkgConfig::XCB)
# Where the guard keeps its lock and socket, and the booth's guard against squatters and floods.
fb_add_test(tst_singleinstance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_singleinstance.cpp
            ${CMAKE_CURRENT_LIST_DIR}/boothprocess.h LIBS fb_app PkgConfig::XCB)
# The cameras come from a device provider of the test's own.
fb_add_test(tst_cameras SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cameras.cpp LIBS fb_capture)
foreach(t tst_commandline tst_boothprocess tst_singleinstance)
    target_compile_definitions(${t} PRIVATE FB_PROGRAM_EXE="$<TARGET_FILE:framebooth>")
    add_dependencies(${t} framebooth)
endforeach()
# A platform plug-in folder holding only a plug-in named "wayland" that cannot start.
add_library(fb_fakeplatform MODULE ${CMAKE_CURRENT_LIST_DIR}/fakeplatform.cpp)
target_link_libraries(fb_fakeplatform PRIVATE Qt6::Core)
set_target_properties(fb_fakeplatform PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakeplatforms)
target_compile_definitions(tst_commandline PRIVATE FB_FAKE_PLATFORMS="${CMAKE_CURRENT_BINARY_DIR}/fakeplatforms")
add_dependencies(tst_commandline fb_fakeplatform)
