# The two event filters in front of the main window's controls: Enter in the word box, and the
# word picker in the output pane.
add_library(lexidor_filters STATIC
    ${CMAKE_CURRENT_LIST_DIR}/input_proc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/output_proc.cpp
)
target_sources(lexidor_filters PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES
    ${CMAKE_CURRENT_LIST_DIR}/input_proc.h
    ${CMAKE_CURRENT_LIST_DIR}/lone_carriage_return_mark.h
    ${CMAKE_CURRENT_LIST_DIR}/output_proc.h
)
target_link_libraries(lexidor_filters PUBLIC lexidor_word_picker Qt6::Widgets)
