# platform/windows: the back-ends of the Windows build, on the system's own API (included from
# src/CMakeLists.txt in place of platform/linux/). Every program path reaches the wide-character
# API as UTF-16, converted once from GBK.
add_library(talvane_platform_windows STATIC
  platform/windows/wide_text.cpp
  platform/windows/environment.cpp
  platform/windows/host_path.cpp
  platform/windows/files.cpp
  platform/portable/files_shared.cpp
  platform/windows/file_lock.cpp
  platform/portable/file_lock.cpp
  platform/windows/log_file.cpp
  platform/portable/log_file.cpp
  platform/portable/state_folder.cpp
  platform/portable/zip_check_zlib.cpp
  platform/simpleini/ini_simpleini.cpp
  platform/windows/program_dir.cpp
  platform/portable/program_dir.cpp
  platform/windows/processes.cpp
  platform/windows/registry.cpp
  platform/windows/lutris_games.cpp
  platform/windows/window_list.cpp
  platform/windows/shell.cpp
  platform/windows/wine_setup.cpp
  platform/windows/single_instance.cpp
  platform/windows/signal_stop.cpp
  platform/windows/termination_signals.cpp
  platform/windows/own_program.cpp
  platform/windows/standard_streams.cpp
  # HTTP on WinHTTP, with the program's own cookie store
  platform/http/http_exchange_check.cpp
  platform/http/http_shared.cpp
  platform/http/content_decoder_zlib.cpp
  platform/http/http_get.cpp
  platform/windows/http_transport_winhttp.cpp
  # the record database on SQLite3 Multiple Ciphers, whose sqlcipher scheme reads the same cc.edb
  platform/sqlite/record_database_sqlite.cpp
  platform/windows/database_engine_sqlite3mc.cpp
)
talvane_headers(talvane_platform_windows PRIVATE platform)
talvane_headers(talvane_platform_windows PRIVATE platform/testing)
talvane_headers(talvane_platform_windows PRIVATE platform/windows)
talvane_headers(talvane_platform_windows PRIVATE platform/sqlite)
talvane_headers(talvane_platform_windows PRIVATE platform/http)
talvane_headers(talvane_platform_windows PRIVATE platform/portable)
target_include_directories(talvane_platform_windows SYSTEM PRIVATE ${SIMPLEINI_INCLUDE_DIR})
target_compile_definitions(talvane_platform_windows PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(talvane_platform_windows
  PUBLIC talvane_text
  PRIVATE talvane_warnings talvane_cookie_store talvane_sqlite3mc ZLIB::ZLIB winhttp shell32 user32 advapi32)

# SQLite3 Multiple Ciphers' amalgamation, as scripts/fetch-sqlite3mc unpacks it (install-deps runs it).
set(TALVANE_SQLITE3MC_DIR ${PROJECT_SOURCE_DIR}/third_party/sqlite3mc)
if(NOT EXISTS ${TALVANE_SQLITE3MC_DIR}/sqlite3.c)
  message(FATAL_ERROR "${TALVANE_SQLITE3MC_DIR}/sqlite3.c is missing: run scripts/fetch-sqlite3mc")
endif()
add_library(talvane_sqlite3mc STATIC ${TALVANE_SQLITE3MC_DIR}/sqlite3.c)
target_include_directories(talvane_sqlite3mc SYSTEM PUBLIC ${TALVANE_SQLITE3MC_DIR})
target_compile_definitions(talvane_sqlite3mc PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
