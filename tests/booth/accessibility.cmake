fb_add_test(tst_accessibility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessibility.cpp ${CMAKE_CURRENT_LIST_DIR}/boothfixture.h
            LIBS fb_app Qt6::DBus)
# The same test under a private session bus, where the booth speaks AT-SPI and the walk of the
# accessibility bus runs.
add_test(NAME tst_accessibility_atspi
         COMMAND dbus-run-session -- ${CMAKE_SOURCE_DIR}/tests/xvfb-run-test.sh $<TARGET_FILE:tst_accessibility>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/tst_accessibility)
set_tests_properties(tst_accessibility_atspi PROPERTIES TIMEOUT 300)
# Both lay out their border catalogue in the same folder.
set_tests_properties(tst_accessibility tst_accessibility_atspi PROPERTIES RESOURCE_LOCK tst_accessibility_folder)
