# The Servers dialog and the list-control adapters that FillServerList fills (also used by the
# main window's server list).
add_library(lexidor_servers_dialog STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dialog_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servers_dialog.cpp
)
target_include_directories(lexidor_servers_dialog PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lexidor_servers_dialog PUBLIC lexidor_settings lexidor_resources Qt6::Widgets)
