# The report engine: template and model, preview window and printing (tst_report); the exports read
# back with poppler and parsed (tst_report_export). Both build on the sheet fixture, an object library
# so that its embedded template resource is linked in.
add_library(tst_report_fixture OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/tst_reportfixture.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_reportfixture.h
    ${CMAKE_SOURCE_DIR}/sheet/sheetreport.qrc)
target_link_libraries(tst_report_fixture PUBLIC fb_report Qt6::Test)

fb_add_test(tst_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_report.cpp LIBS tst_report_fixture)
fb_add_test(tst_report_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_report_export.cpp LIBS tst_report_fixture)
fb_add_test(tst_writetargets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_writetargets.cpp LIBS tst_report_fixture)

# A private CUPS scheduler with PDF queues, for the print test (tst_print links it, see sheet.cmake).
find_package(Cups REQUIRED)
add_library(tst_cups_fixture OBJECT ${CMAKE_CURRENT_LIST_DIR}/cupsfixture.cpp ${CMAKE_CURRENT_LIST_DIR}/cupsfixture.h)
target_link_libraries(tst_cups_fixture PUBLIC Qt6::Test Cups::Cups)

# A writer that stops in the middle of its write, for tst_writetargets to kill there.
add_executable(tst_writer_helper ${CMAKE_CURRENT_LIST_DIR}/writerhelper.cpp)
target_link_libraries(tst_writer_helper PRIVATE fb_files)
target_compile_definitions(tst_writetargets PRIVATE WRITER_HELPER="$<TARGET_FILE:tst_writer_helper>")
add_dependencies(tst_writetargets tst_writer_helper)
