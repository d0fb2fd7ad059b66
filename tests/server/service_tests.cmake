# Tests of websterd's service. The option, framing and time-out tests need nothing else; the
# others start the real websterd executable over a tiny dictionary and talk to it on loopback.
add_executable(service_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/coarse_clock_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/descriptor_room_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_connection_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_priority_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_deadlines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_request_lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_activation_test.cpp
)
target_link_libraries(service_unit_tests PRIVATE websterd_service_base GTest::gtest_main)
gtest_discover_tests(service_unit_tests)

add_executable(service_tests
    ${CMAKE_CURRENT_LIST_DIR}/service_abuse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_activation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_conversation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_journal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_lifecycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_limits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_privileges_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_reload_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_spread_test.cpp
)
target_link_libraries(service_tests PRIVATE
    websterd_service websterd_test_fixture lexidor_tiny_dictionary GTest::gtest_main)
gtest_discover_tests(service_tests PROPERTIES TIMEOUT 60)

# The systemd units, as systemd itself reads them.
add_test(NAME websterd_units_verify
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/verify_units.sh ${PROJECT_SOURCE_DIR}/server/systemd
            $<TARGET_FILE:websterd>)
set_tests_properties(websterd_units_verify PROPERTIES SKIP_RETURN_CODE 77)

# Socket activation by systemd's own helper, beside the tests' emulation of it.
add_test(NAME websterd_systemd_activation
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/systemd_activation.sh $<TARGET_FILE:websterd>)
set_tests_properties(websterd_systemd_activation PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
