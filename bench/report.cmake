# The report engine: preview open and each export of the sheet page, on the stored template (its
# resource is compiled into the benchmark).
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp ${CMAKE_SOURCE_DIR}/sheet/sheetreport.qrc)
target_link_libraries(report_bench PRIVATE fb_report)
