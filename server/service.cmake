# websterd's service: options, sockets and event loops around the request handling of
# websterd_core, and the websterd executable.

# The parts that know nothing of the databases.
add_library(websterd_service_base STATIC
    ${CMAKE_CURRENT_LIST_DIR}/coarse_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_deadlines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_request_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/descriptor_room.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_priority.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/privileges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_listener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_activation.cpp
)
target_include_directories(websterd_service_base PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(websterd_service_base PUBLIC lexidor_base)
target_compile_definitions(websterd_service_base PRIVATE WEBSTERD_VERSION="${PROJECT_VERSION}")

add_library(websterd_service STATIC
    ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/current_databases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/loop_mailbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_event_loop.cpp
)
target_link_libraries(websterd_service PUBLIC websterd_service_base websterd_core Threads::Threads)

add_executable(websterd ${CMAKE_CURRENT_LIST_DIR}/websterd_main.cpp)
target_link_libraries(websterd PRIVATE websterd_service)
install(TARGETS websterd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
