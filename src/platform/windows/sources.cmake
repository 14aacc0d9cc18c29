# platform/windows: the back-ends of the Windows build, on the system's own API (included from
# src/CMakeLists.txt in place of platform/linux/). Every program path reaches the wide-character
# API as UTF-16, converted once from GBK.
add_library(talvane_platform_windows STATIC
  platform/windows/wide_text.cpp
  platform/windows/environment.cpp
  platform/windows/host_path.cpp
  platform/windows/files.cpp
  platform/windows/file_lock.cpp
  platform/windows/log_file.cpp
  platform/simpleini/ini_simpleini.cpp
  platform/windows/program_dir.cpp
  platform/windows/processes.cpp
  platform/windows/registry.cpp
  platform/windows/window_list.cpp
  platform/windows/shell.cpp
  platform/windows/signal_stop.cpp
  platform/windows/standard_streams.cpp
)
# HTTP on WinHTTP and the record database on SQLite3 Multiple Ciphers (its sqlcipher scheme reads
# the same cc.edb) join the list here as they are written.
foreach(source platform/windows/http_transport_winhttp.cpp platform/windows/record_database_sqlite3mc.cpp)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    target_sources(talvane_platform_windows PRIVATE ${source})
  endif()
endforeach()
talvane_headers(talvane_platform_windows PRIVATE platform)
talvane_headers(talvane_platform_windows PRIVATE platform/testing)
talvane_headers(talvane_platform_windows PRIVATE platform/windows)
target_include_directories(talvane_platform_windows SYSTEM PRIVATE ${SIMPLEINI_INCLUDE_DIR})
target_compile_definitions(talvane_platform_windows PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(talvane_platform_windows
  PUBLIC talvane_text
  PRIVATE talvane_warnings shell32 user32 advapi32)
