# The desktop program's figures, offscreen: the cost of one transcript line as the pane grows,
# with the resident memory at a million lines; and the start-up to the window shown beside a
# bare Qt window.
add_library(lexidor_app_bench_main STATIC ${CMAKE_CURRENT_LIST_DIR}/app_bench_main.cpp)
target_link_libraries(lexidor_app_bench_main PUBLIC Qt6::Widgets Qt6::Test benchmark::benchmark)

foreach(bench app_transcript_bench app_startup_bench)
    add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp)
    target_link_libraries(${bench} PRIVATE lexidor_app lexidor_app_bench_main)
endforeach()
