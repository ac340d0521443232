# The report engine: preview open and each export of the sheet page, on the sheet of the report
# tests (their fixture library brings the stored template).
if(TARGET tst_report_fixture)
    add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
    target_link_libraries(report_bench PRIVATE tst_report_fixture)
    target_include_directories(report_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/sheet)
    set_target_properties(report_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
