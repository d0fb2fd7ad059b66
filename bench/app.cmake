# The desktop program's figures: the cost of one transcript line as the output pane grows, with
# the resident memory at a million lines (Google Benchmark, offscreen); and the start-up to the
# window shown beside a bare Qt program (a driver that starts both as processes).
add_executable(app_transcript_bench ${CMAKE_CURRENT_LIST_DIR}/app_transcript_bench.cpp)
target_link_libraries(app_transcript_bench PRIVATE lexidor_app benchmark::benchmark)
# A run of one small case must end cleanly: the program it filled goes before the application.
add_test(NAME app_transcript_bench_one_case
         COMMAND app_transcript_bench --benchmark_filter=BM_AppendOneLine/1000/)
set_tests_properties(app_transcript_bench_one_case PROPERTIES
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

# A reply from the socket to the pane, today's road of one edit a piece beside the program's,
# the memory after a million lines, and the program against an endless stream.
add_executable(app_reply_bench ${CMAKE_CURRENT_LIST_DIR}/app_reply_bench.cpp)
target_link_libraries(app_reply_bench PRIVATE lexidor_app lexidor_stand_in_server)

add_executable(app_startup_bare ${CMAKE_CURRENT_LIST_DIR}/app_startup_bare.cpp)
target_link_libraries(app_startup_bare PRIVATE Qt6::Widgets Qt6::Test)
add_executable(app_startup_lexidor ${CMAKE_CURRENT_LIST_DIR}/app_startup_lexidor.cpp)
target_link_libraries(app_startup_lexidor PRIVATE lexidor_app Qt6::Test)
add_executable(app_startup_bench ${CMAKE_CURRENT_LIST_DIR}/app_startup_bench.cpp)
add_dependencies(app_startup_bench app_startup_bare app_startup_lexidor)

# From Enter to the definition painted: the program beside a bare Qt client, in one run. The
# bare client's socket is Qt's own (Qt Network, part of qt6-base-dev).
find_package(Qt6 REQUIRED COMPONENTS Network)
add_executable(app_lookup_paint_bench ${CMAKE_CURRENT_LIST_DIR}/app_lookup_paint_bench.cpp)
target_link_libraries(app_lookup_paint_bench PRIVATE
    lexidor_app lexidor_stand_in_server Qt6::Network Qt6::Test)
