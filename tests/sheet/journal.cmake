# The sheet's journal on its own: its file, a normal close, and journals cut, damaged or foreign.
fb_add_test(tst_journal SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journal.cpp LIBS fb_sheet)
