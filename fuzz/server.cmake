# websterd's core: request lines against a small database, and arbitrary index files and
# entry texts. Every reply must keep to the wire's rules.
lexidor_fuzz_target(fuzz_server_requests 50000 ${CMAKE_CURRENT_LIST_DIR}/server_requests_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tests/server/scratch_directory.cpp)
target_link_libraries(fuzz_server_requests PRIVATE websterd_core lexidor_tiny_dictionary)

lexidor_fuzz_target(fuzz_server_index 20000 ${CMAKE_CURRENT_LIST_DIR}/server_index_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tests/server/scratch_directory.cpp)
target_link_libraries(fuzz_server_index PRIVATE websterd_core lexidor_tiny_dictionary)
