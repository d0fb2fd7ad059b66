# websterd's core: request lines against a small database, and arbitrary index files and
# entry texts. Every reply must keep to the wire's rules. The requests are built from a
# dictionary of request shapes: keywords, index names, headwords and wildcard patterns.
lexidor_fuzz_target(fuzz_server_requests 50000
    DICTIONARY ${CMAKE_CURRENT_LIST_DIR}/server_requests.dict
    ${CMAKE_CURRENT_LIST_DIR}/server_requests_fuzz.cpp)
target_link_libraries(fuzz_server_requests PRIVATE
    websterd_webster lexidor_scratch_folder lexidor_tiny_dictionary)

lexidor_fuzz_target(fuzz_server_index 20000 ${CMAKE_CURRENT_LIST_DIR}/server_index_fuzz.cpp)
target_link_libraries(fuzz_server_index PRIVATE websterd_webster lexidor_scratch_folder)

# DICT command lines against a small database: every reply framed as DICT frames it, every
# word the grammar reads quoted back the same.
lexidor_fuzz_target(fuzz_dict_commands 50000
    DICTIONARY ${CMAKE_CURRENT_LIST_DIR}/dict_commands.dict
    ${CMAKE_CURRENT_LIST_DIR}/dict_commands_fuzz.cpp)
target_link_libraries(fuzz_dict_commands PRIVATE
    websterd_dict lexidor_scratch_folder lexidor_tiny_dictionary)

# Bytes an upstream DICT server might send the gateway: every reply read whole and within the
# limits, the same however the bytes are cut.
lexidor_fuzz_target(fuzz_upstream_replies 50000
    DICTIONARY ${CMAKE_CURRENT_LIST_DIR}/upstream_replies.dict
    ${CMAKE_CURRENT_LIST_DIR}/upstream_replies_fuzz.cpp)
target_link_libraries(fuzz_upstream_replies PRIVATE websterd_upstream)
