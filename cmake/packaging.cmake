# The Debian package: `cpack --config build/CPackConfig.cmake` (scripts/package) turns what
# `cmake --install` installs into build/talvane_<version>_amd64.deb.
#
# Its Depends are computed by dpkg-shlibdeps from the libraries the two programs link. What the
# programs need without linking it is named below by hand.

include(GNUInstallDirs)
# What Debian asks of every package beside the programs: the copyright statement and the changelog
# (compressed, without a time stamp of its own, as Debian's tools make it), dated by the release.
execute_process(COMMAND date -u -R -d ${TALVANE_RELEASE_DATE} OUTPUT_VARIABLE TALVANE_RELEASE_DAY
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/generated/changelog @ONLY)
find_program(TALVANE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/changelog.gz
  COMMAND ${TALVANE_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/generated/changelog > ${CMAKE_BINARY_DIR}/generated/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/generated/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(talvane_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/generated/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/generated/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Talvane)
set(CPACK_PACKAGE_CONTACT "Talvane <dev@talvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skins and resource packs for League of Legends (Chinese client) under Wine")
# The long description's lines stay below 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Talvane is a desktop tool for players of League of Legends (Chinese\n"
    "client) who run the game under Wine. It browses the heroes and applies\n"
    "skins, installs resource packs from the publisher's catalogues, imports\n"
    "pack zips and puts the game back to stock. talvane-cli offers the same\n"
    "actions on the command line, for scripts such as a launcher's pre-launch\n"
    "step.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # talvane_<version>_<architecture>.deb
# utils, not games: the package holds no game, and Debian keeps games in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Added to what dpkg-shlibdeps computes (which brings the web views' helper process along with
# their library), for what the programs use without linking it:
#   qt6-translations-l10n  Qt's own texts in Chinese, in the folder and file choosers
#   fonts-noto-cjk         the window's font when no Microsoft YaHei is installed
#   xdg-utils              xdg-open, which opens addresses and files in the desktop's programs
#   ca-certificates        the store HTTPS answers are verified against
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk, xdg-utils, ca-certificates")
# The game runs under Wine, and the program starts the game's launcher with it; the rest works on
# a prefix without Wine installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wine)

include(CPack)
