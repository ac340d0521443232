# The command line, the choice of X11, Qt's translations and the one-booth guard; the process tests
# start the real executable of the program folder.
fb_add_test(tst_commandline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commandline.cpp LIBS fb_app)
foreach(t tst_commandline)
    target_compile_definitions(${t} PRIVATE FB_PROGRAM_EXE="$<TARGET_FILE:framebooth>")
    add_dependencies(${t} framebooth)
endforeach()
