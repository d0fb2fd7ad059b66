# The project's version, read from the first line of debian/changelog, the one place it is
# written: "lexidor (0.8) unstable; ..." gives 0.8. A Debian revision after a hyphen is the
# packaging's own and is left out. Included before project(), which takes the version.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^lexidor \\(([0-9]+(\\.[0-9]+)*)[-)]")
    message(FATAL_ERROR "debian/changelog's first line names no version: ${changelog_head}")
endif()
set(LEXIDOR_CHANGELOG_VERSION ${CMAKE_MATCH_1})
# A new entry configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
unset(changelog)
unset(changelog_head)
