# platform/win32: the GUI toolkit on the Win32 API, the desktop toolkit of the Windows build
# (included from src/CMakeLists.txt); the only library that links the system's GUI libraries.
# Its own headers are in platform/win32/internal/, out of the view of the targets that link it.

# The toolkit's pictures (WIC, drawn with AlphaBlend) and its icon list: a library of their own, which
# the toolkit and the pictures' and icon list's own suites and benchmark link.
add_library(talvane_win32_icons STATIC
  platform/win32/pictures.cpp
  platform/win32/icon_list.cpp
)
target_compile_definitions(talvane_win32_icons PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(talvane_win32_icons
  PUBLIC talvane_platform windowscodecs ole32 gdi32 msimg32 user32
  PRIVATE talvane_warnings)

add_library(talvane_toolkit_win32 STATIC
  platform/win32/toolkit_win32.cpp
  platform/win32/skin.cpp
  platform/win32/windows.cpp
  platform/win32/controls.cpp
  platform/win32/page_tabs.cpp
  platform/win32/icon_lists.cpp
  platform/win32/dialogs.cpp
  platform/win32/web_view.cpp
)
talvane_headers(talvane_toolkit_win32 PUBLIC platform/win32)
talvane_headers(talvane_toolkit_win32 PRIVATE platform/windows)
target_include_directories(talvane_toolkit_win32 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32)
target_compile_definitions(talvane_toolkit_win32 PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(talvane_toolkit_win32 PUBLIC talvane_platform PRIVATE talvane_warnings talvane_win32_icons talvane_platform_windows
                      user32 gdi32 msimg32 comctl32 ole32 oleaut32 uuid shell32 windowscodecs)

# The application manifest: common controls 6 (the task dialog) and per-monitor DPI awareness,
# linked into every program that opens the toolkit's windows.
set(TALVANE_WIN32_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/talvane.rc)
