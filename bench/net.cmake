# One lookup round trip on loopback against the stand-in server: the client's whole path
# (request, socket notification, reader, interpreter) beside a bare socket exchange of the same
# bytes.
add_executable(bench_net
    ${CMAKE_CURRENT_LIST_DIR}/net_bare_exchange_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/net_exchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/net_round_trip_bench.cpp
)
target_include_directories(bench_net PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_net PRIVATE
    lexidor_net lexidor_stand_in_server benchmark::benchmark_main)
