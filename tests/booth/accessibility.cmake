fb_add_test(tst_accessibility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessibility.cpp ${CMAKE_CURRENT_LIST_DIR}/boothfixture.h
            LIBS fb_app)
