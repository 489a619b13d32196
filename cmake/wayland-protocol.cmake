# Wayland protocol code made by wayland-scanner at build time.
#
#   wayland_protocol_library(TARGET XML...)
#
# makes the static library TARGET from the protocol files XML (paths, or
# names of Debian's wayland-protocols files such as
# "stable/xdg-shell/xdg-shell.xml"): for each X.xml the client header
# X-client-protocol.h (on the library's include path, so `#include
# "X-client-protocol.h"`) and its interface code, compiled as C (as C++
# the interface symbols would be internal). Links libwayland-client.
#
# A request argument named `namespace` (layer shell) does not compile as
# C++: the build's copy of the file calls it `namespace_`, which leaves the
# wire format as it is.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS "${WAYLAND_SCANNER_PATH}" REQUIRED)

function(wayland_protocol_library target)
  set(outdir "${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols")
  file(MAKE_DIRECTORY "${outdir}")
  set(sources)
  foreach(xml IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${xml}")
      if(EXISTS "${WAYLAND_PROTOCOLS_DIR}/${xml}")
        set(xml "${WAYLAND_PROTOCOLS_DIR}/${xml}")
      else()
        set(xml "${CMAKE_CURRENT_SOURCE_DIR}/${xml}")
      endif()
    endif()
    if(NOT EXISTS "${xml}")
      message(FATAL_ERROR "wayland_protocol_library: no protocol file ${xml}")
    endif()
    get_filename_component(name "${xml}" NAME_WE)
    set(copy "${outdir}/${name}.xml")
    set(header "${outdir}/${name}-client-protocol.h")
    set(code "${outdir}/${name}-protocol.c")
    add_custom_command(
      OUTPUT "${copy}"
      COMMAND sed "s/name=\"namespace\"/name=\"namespace_\"/" "${xml}" > "${copy}"
      DEPENDS "${xml}"
      COMMENT "Copying ${name}.xml for C++"
      VERBATIM)
    add_custom_command(
      OUTPUT "${header}"
      COMMAND "${WAYLAND_SCANNER}" client-header "${copy}" "${header}"
      DEPENDS "${copy}"
      VERBATIM)
    add_custom_command(
      OUTPUT "${code}"
      COMMAND "${WAYLAND_SCANNER}" private-code "${copy}" "${code}"
      DEPENDS "${copy}"
      VERBATIM)
    list(APPEND sources "${header}" "${code}")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_source_files_properties(${sources} PROPERTIES LANGUAGE C)
  target_include_directories(${target} PUBLIC "${outdir}")
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
