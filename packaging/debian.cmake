# The Debian package, built by "cpack -G DEB" in the build folder: one package, lexidor, with
# the client, websterd and its systemd units (installed, not enabled). The shared libraries'
# packages (Qt 6, zlib, the C++ run time) are found by dpkg-shlibdeps from the executables;
# the dictionaries that websterd serves by default are recommended, and Qt's Wayland platform,
# without which a Wayland desktop shows the window through X11 and cannot match it to its
# desktop file by name.
set(LEXIDOR_PACKAGE_MAINTAINER "Lexidor maintainers <maintainers@lexidor.org>" CACHE STRING
    "The Debian package's Maintainer field")

set(CPACK_PACKAGE_NAME lexidor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LEXIDOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "webster dictionary client and server")
# Without double quotes: CPack's control file writer garbles them.
set(CPACK_PACKAGE_DESCRIPTION [[
Lexidor asks a webster dictionary server for definitions, thesaurus entries,
completions and the words that begin with a prefix, and shows the replies in a
running transcript. websterd, the webster server that comes with it, serves
dictd-format dictionaries: GCIDE as its dictionary and WordNet as its
thesaurus. Its systemd socket unit is installed but not enabled.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The client reaches into Qt's text document (to drop the line layouts of a long transcript),
# which holds only for the Qt release it was built against.
if(LEXIDOR_WITH_QT)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-base-abi (= ${Qt6Core_VERSION})")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dict-gcide, dict-wn, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
