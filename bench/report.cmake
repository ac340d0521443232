# The report engine: preview open and each export of the sheet page.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp ${CMAKE_SOURCE_DIR}/sheet/sheetreport.qrc)
target_link_libraries(report_bench PRIVATE fb_report)
set_target_properties(report_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
