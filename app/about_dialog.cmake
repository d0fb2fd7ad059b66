# The About dialog, built from its template.
add_library(lexidor_about_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp)
target_sources(lexidor_about_dialog PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES
    ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
)
target_link_libraries(lexidor_about_dialog PUBLIC lexidor_controls)
