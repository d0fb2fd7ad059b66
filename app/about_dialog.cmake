# The About dialog, built from its template.
add_library(lexidor_about_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h)
target_include_directories(lexidor_about_dialog PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lexidor_about_dialog PUBLIC lexidor_controls)
