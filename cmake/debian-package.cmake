# The Debian package, built by scripts/package.sh with the prefix /usr: the
# programs on the PATH, the demo table and its deck in lib/quorvel/, the help
# page, desktop entry and icons, and the copyright file and changelog Debian
# wants in the package's doc folder. The dependencies come from the binaries
# (dpkg-shlibdeps).
set(quorvel_docdir ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${quorvel_docdir})

# Compressed as Debian does it: best compression, no name or time stamp in the
# gzip header, so the same changelog gives the same bytes. A package of our
# own (no Debian revision in its version) names it changelog.gz.
set(quorvel_changelog ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
set(quorvel_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorvel_changelog})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
find_program(QUORVEL_GZIP gzip REQUIRED)
execute_process(COMMAND ${QUORVEL_GZIP} -9nc ${quorvel_changelog}
    OUTPUT_FILE ${quorvel_changelog_gz}
    COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${quorvel_changelog_gz} DESTINATION ${quorvel_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Brenvik)
set(CPACK_PACKAGE_CONTACT "Brenvik <support@quorvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Texas Hold'em odds calculator for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel sits below a PartyPoker or EmpirePoker table window, reads your
cards off the screen once a second and shows the hand you hold, the outs,
chances and odds of each hand category by the turn and the river, the rank
of your pocket cards before the flop, an approximate hand value from the flop
on, and the hand's equity against one to nine opponents.

quorvel-calc gives the same figures on the command line. quorvel-demo-table
is a simulated poker client that deals hands on its own, for trying Quorvel
without a client; quorvel-deck draws its card deck.")
# Not "games": that section is for games in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorvel.example/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are laid out for Arial's metrics, which Liberation Sans has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_STRIP_FILES ON)
# The package holds what was built for this prefix: quorvel looks for its help
# page in the data folder of the prefix it was built with.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Whatever the builder's umask, folders in the package are 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
