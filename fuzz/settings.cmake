# The INI reader under arbitrary file contents.
lexidor_fuzz_target(fuzz_settings_ini 50000 ${CMAKE_CURRENT_LIST_DIR}/settings_ini_fuzz.cpp)
target_link_libraries(fuzz_settings_ini PRIVATE lexidor_settings)
