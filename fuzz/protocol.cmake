# The reply byte stream through the response reader and the interpreter.
lexidor_fuzz_target(fuzz_protocol_stream 300000 ${CMAKE_CURRENT_LIST_DIR}/protocol_stream_fuzz.cpp)
target_link_libraries(fuzz_protocol_stream PRIVATE lexidor_protocol lexidor_recording_host)
