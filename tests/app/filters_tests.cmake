# Widget tests of the two event filters, offscreen: first in front of plain widgets, then in the
# real main window against a stand-in server.
if(NOT TARGET lexidor_filters)
    return()
endif()

foreach(test input_proc_test output_proc_test)
    add_executable(${test} ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp)
    target_link_libraries(${test} PRIVATE lexidor_filters Qt6::Test)
    add_test(NAME ${test} COMMAND ${test})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()

if(TARGET lexidor_main_window_fixture AND TARGET lexidor_stand_in_server)
    add_executable(filters_main_window_test ${CMAKE_CURRENT_LIST_DIR}/filters_main_window_test.cpp)
    target_link_libraries(filters_main_window_test PRIVATE
        lexidor_main_window_fixture lexidor_stand_in_server Qt6::Test)
    add_test(NAME filters_main_window_test COMMAND filters_main_window_test)
    set_tests_properties(filters_main_window_test PROPERTIES
        ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
endif()
