# The Windows program folder, build-windows/bin/: talvane-cli.exe beside talvane.ini, cc.edb, the
# picture folders t\ x\ d\ and he\s.zip. The hero files are the same bytes on both systems and are
# made by the Linux build's tools (TALVANE_HOST_BIN_DIR, its program folder; scripts/build-windows
# builds them first), which run here and need no Wine.
set(TALVANE_HOST_BIN_DIR "" CACHE PATH "The Linux build's program folder, whose hero files are copied")
add_custom_target(talvane_program_files ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVANE_BIN_DIR} ${TALVANE_BIN_DIR}/x ${TALVANE_BIN_DIR}/d
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/data/talvane.ini ${TALVANE_BIN_DIR}/talvane.ini
  COMMENT "Staging the program folder")
if(TALVANE_HOST_BIN_DIR)
  add_custom_target(talvane_hero_files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVANE_BIN_DIR}/t ${TALVANE_BIN_DIR}/he
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TALVANE_HOST_BIN_DIR}/cc.edb ${TALVANE_BIN_DIR}/cc.edb
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TALVANE_HOST_BIN_DIR}/he/s.zip ${TALVANE_BIN_DIR}/he/s.zip
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TALVANE_HOST_BIN_DIR}/t ${TALVANE_BIN_DIR}/t
    DEPENDS talvane_program_files
    COMMENT "Copying the hero files from ${TALVANE_HOST_BIN_DIR}")
endif()
