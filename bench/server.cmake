# websterd's figures: the cost of a reply in process, and the load driver and floor server
# that bench/run_server_comparison uses to set websterd beside dictd on loopback, with the shim
# that gives dictd TCP_NODELAY.
add_executable(bench_server_session ${CMAKE_CURRENT_LIST_DIR}/server_session_bench.cpp)
target_link_libraries(bench_server_session PRIVATE websterd_webster benchmark::benchmark)

add_executable(load_driver
    ${CMAKE_CURRENT_LIST_DIR}/load_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/load_protocol.cpp
)
target_include_directories(load_driver PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(load_driver PRIVATE lexidor_base Threads::Threads)

add_executable(floor_server ${CMAKE_CURRENT_LIST_DIR}/floor_server.cpp)
target_link_libraries(floor_server PRIVATE Threads::Threads)

# Preloaded into dictd by bench/run_server_comparison, so that dictd is compared with
# TCP_NODELAY on its connections (see the file).
add_library(dictd_nodelay_shim MODULE ${CMAKE_CURRENT_LIST_DIR}/dictd_nodelay_shim.cpp)
target_link_libraries(dictd_nodelay_shim PRIVATE ${CMAKE_DL_LIBS})

# The costliest pattern over a search of pattern shapes, beside a found DEFINE.
add_executable(bench_server_pattern_shapes ${CMAKE_CURRENT_LIST_DIR}/server_pattern_shapes_bench.cpp)
target_link_libraries(bench_server_pattern_shapes PRIVATE websterd_webster benchmark::benchmark)
