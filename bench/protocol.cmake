# Reader and interpreter throughput beside a memchr line split of the same bytes.
add_executable(bench_protocol ${CMAKE_CURRENT_LIST_DIR}/protocol_stream_bench.cpp)
target_link_libraries(bench_protocol PRIVATE lexidor_protocol benchmark::benchmark)
