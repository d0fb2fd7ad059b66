# Widget tests of the two event filters, offscreen: first in front of plain widgets, then in the
# real main window against a stand-in server.
if(NOT TARGET lexidor_filters)
    return()
endif()

foreach(test input_proc_test output_proc_test)
    add_executable(${test} ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp)
    target_link_libraries(${test} PRIVATE lexidor_filters Qt6::Test)
    add_test(NAME ${test} COMMAND ${test})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
endforeach()

# The real window comes with the main window's own widget tests and their fixture.
if(COMMAND lexidor_widget_test)
    lexidor_widget_test(filters_main_window_test)
endif()
