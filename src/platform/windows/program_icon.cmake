# The programs' icon, drawn from the desktop entry's picture (data/desktop/talvane.svg) at the sizes
# Windows shows it: 16 to 48 in lists, the title bar and Apps & features, 256 in large views (kept
# as PNG inside the .ico, as Windows reads it). Both programs carry it as their first icon group
# through program_icon.rc: add ${TALVANE_PROGRAM_ICON_RC} to a program's sources.
find_program(TALVANE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TALVANE_ICOTOOL icotool REQUIRED)
set(TALVANE_ICON_SOURCE ${PROJECT_SOURCE_DIR}/data/desktop/talvane.svg)
set(TALVANE_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icon)
set(TALVANE_PROGRAM_ICON ${CMAKE_BINARY_DIR}/generated/talvane.ico)
set(small_pictures)
foreach(size 16 24 32 48 64)
  list(APPEND small_pictures ${TALVANE_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(OUTPUT ${TALVANE_PROGRAM_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVANE_ICON_DIR}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 16 -h 16 -o ${TALVANE_ICON_DIR}/16.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 24 -h 24 -o ${TALVANE_ICON_DIR}/24.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 32 -h 32 -o ${TALVANE_ICON_DIR}/32.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 48 -h 48 -o ${TALVANE_ICON_DIR}/48.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 64 -h 64 -o ${TALVANE_ICON_DIR}/64.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_RSVG_CONVERT} -w 256 -h 256 -o ${TALVANE_ICON_DIR}/256.png ${TALVANE_ICON_SOURCE}
  COMMAND ${TALVANE_ICOTOOL} -c -o ${TALVANE_PROGRAM_ICON} ${small_pictures} -r ${TALVANE_ICON_DIR}/256.png
  DEPENDS ${TALVANE_ICON_SOURCE}
  COMMENT "Drawing the programs' icon")
add_custom_target(talvane_program_icon DEPENDS ${TALVANE_PROGRAM_ICON})
set(TALVANE_PROGRAM_ICON_RC ${CMAKE_BINARY_DIR}/generated/program_icon.rc)
file(CONFIGURE OUTPUT ${TALVANE_PROGRAM_ICON_RC} CONTENT
     "// The programs' icon (src/platform/windows/program_icon.cmake), the first icon group they hold.\n1 ICON \"${TALVANE_PROGRAM_ICON}\"\n")
set_source_files_properties(${TALVANE_PROGRAM_ICON_RC} PROPERTIES OBJECT_DEPENDS ${TALVANE_PROGRAM_ICON})
