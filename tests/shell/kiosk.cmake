fb_add_test(tst_kiosk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kiosk.cpp ${CMAKE_CURRENT_LIST_DIR}/boothwindow.h LIBS PkgConfig::XCB PkgConfig::XCB_AWAKE)
target_compile_definitions(tst_kiosk PRIVATE FB_KIOSK="${CMAKE_SOURCE_DIR}/scripts/kiosk.sh"
                                             FB_BOOTH="$<TARGET_FILE:framebooth>")
add_dependencies(tst_kiosk framebooth)
# The kiosk's back-off waits take minutes, more on a busy machine.
set_tests_properties(tst_kiosk PROPERTIES TIMEOUT 1800)
