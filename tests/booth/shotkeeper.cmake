# The copy of every shot that --keep-shots makes, onto folders that work and folders that fail.
fb_add_test(tst_shotkeeper SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shotkeeper.cpp LIBS fb_booth)
