# The header-only libraries of the Windows build. Debian installs them for the build machine under
# /usr/include, which must not be on a mingw-w64 include path (its C headers are glibc's), so each
# is reached through a folder of links in the build tree that holds that library alone.
set(TALVANE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)

function(talvane_host_header_view name)
  file(MAKE_DIRECTORY ${TALVANE_HOST_HEADERS}/${name})
  foreach(entry ${ARGN})
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/install-deps")
    endif()
    get_filename_component(leaf ${entry} NAME)
    if(NOT EXISTS ${TALVANE_HOST_HEADERS}/${name}/${leaf})
      file(CREATE_LINK /usr/include/${entry} ${TALVANE_HOST_HEADERS}/${name}/${leaf} SYMBOLIC)
    endif()
  endforeach()
endfunction()

talvane_host_header_view(simpleini SimpleIni.h)
set(SIMPLEINI_INCLUDE_DIR ${TALVANE_HOST_HEADERS}/simpleini)

talvane_host_header_view(nlohmann_json nlohmann)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${TALVANE_HOST_HEADERS}/nlohmann_json
                      INTERFACE_INCLUDE_DIRECTORIES ${TALVANE_HOST_HEADERS}/nlohmann_json)

talvane_host_header_view(httplib httplib.h)
add_library(talvane_httplib INTERFACE)
target_include_directories(talvane_httplib SYSTEM INTERFACE ${TALVANE_HOST_HEADERS}/httplib)
target_link_libraries(talvane_httplib INTERFACE ws2_32 crypt32)
