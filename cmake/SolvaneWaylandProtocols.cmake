# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# Generation of Wayland protocol bindings at build time.
#
# solvane_wayland_protocol(<target> CLIENT|SERVER XML <file> [NAME <name>] [SYSTEM_INTERFACES])
#   Runs wayland-scanner (C glue) and qtwaylandscanner (C++ wrappers) on <file>
#   and adds the generated sources to <target>. <name> is the <protocol name>
#   of the description with '_' turned into '-'; it defaults to the file's base
#   name. The generated headers land in ${CMAKE_CURRENT_BINARY_DIR}/wayland,
#   which becomes a private include directory of <target>:
#     client:  wayland-<name>-client-protocol.h, qwayland-<name>.h
#     server:  wayland-<name>-server-protocol.h, qwayland-server-<name>.h
#   SYSTEM_INTERFACES skips the C interface tables, for the core protocol whose
#   tables libwayland already exports.

find_program(WAYLAND_SCANNER_EXECUTABLE wayland-scanner REQUIRED)
# The C++ generator belongs to the Qt major the tree builds against: its output
# uses that major's QtWaylandClient/QtWaylandCompositor API.
if(QT_MAJOR EQUAL 6)
    find_package(Qt6 ${QT_MIN_VERSION} REQUIRED COMPONENTS WaylandScannerTools)
    get_target_property(_qtwaylandscanner Qt6::qtwaylandscanner IMPORTED_LOCATION)
    set(QTWAYLANDSCANNER_EXECUTABLE "${_qtwaylandscanner}" CACHE FILEPATH "qtwaylandscanner of Qt 6")
else()
    find_program(QTWAYLANDSCANNER_EXECUTABLE qtwaylandscanner
        HINTS /usr/lib/qt5/bin /usr/lib/x86_64-linux-gnu/qt5/bin ${Qt5_DIR}/../../../qt5/bin REQUIRED)
endif()

pkg_get_variable(WAYLAND_PROTOCOLS_DATADIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_CLIENT_DATADIR wayland-client pkgdatadir)
if(NOT WAYLAND_CLIENT_DATADIR)
    set(WAYLAND_CLIENT_DATADIR /usr/share/wayland)
endif()

# The wlr protocol collection: packaged under /usr/share/wlr-protocols on most
# distributions; Debian 12 ships the description only inside a Rust crate.
pkg_get_variable(_wlr_protocols_datadir wlr-protocols pkgdatadir)
file(GLOB _wlr_cargo_dirs /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols)
find_file(SOLVANE_WLR_DATA_CONTROL_XML wlr-data-control-unstable-v1.xml
    HINTS ${_wlr_protocols_datadir}/unstable /usr/share/wlr-protocols/unstable
          /usr/local/share/wlr-protocols/unstable
    PATHS ${_wlr_cargo_dirs}
    PATH_SUFFIXES unstable
    NO_DEFAULT_PATH
    DOC "Path of wlr-data-control-unstable-v1.xml")
if(NOT SOLVANE_WLR_DATA_CONTROL_XML)
    message(FATAL_ERROR "wlr-data-control-unstable-v1.xml not found; set SOLVANE_WLR_DATA_CONTROL_XML")
endif()

# The standard data-control protocol: from wayland-protocols 1.39 on in its
# staging directory; before that, the project's own description of it.
find_file(SOLVANE_EXT_DATA_CONTROL_XML ext-data-control-v1.xml
    HINTS ${WAYLAND_PROTOCOLS_DATADIR}/staging/ext-data-control
    PATHS ${PROJECT_SOURCE_DIR}/protocols
    NO_DEFAULT_PATH
    DOC "Path of ext-data-control-v1.xml")

function(solvane_wayland_protocol target side)
    cmake_parse_arguments(ARG "SYSTEM_INTERFACES" "XML;NAME" "" ${ARGN})
    if(NOT ARG_NAME)
        get_filename_component(ARG_NAME "${ARG_XML}" NAME_WE)
    endif()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/wayland")
    file(MAKE_DIRECTORY "${out}")
    if(side STREQUAL "CLIENT")
        set(c_header "${out}/wayland-${ARG_NAME}-client-protocol.h")
        set(q_header "${out}/qwayland-${ARG_NAME}.h")
        set(q_code "${out}/qwayland-${ARG_NAME}.cpp")
        set(ws_header client-header)
        set(qs_header client-header)
        set(qs_code client-code)
    elseif(side STREQUAL "SERVER")
        set(c_header "${out}/wayland-${ARG_NAME}-server-protocol.h")
        set(q_header "${out}/qwayland-server-${ARG_NAME}.h")
        set(q_code "${out}/qwayland-server-${ARG_NAME}.cpp")
        set(ws_header server-header)
        set(qs_header server-header)
        set(qs_code server-code)
    else()
        message(FATAL_ERROR "solvane_wayland_protocol: side must be CLIENT or SERVER")
    endif()
    set(c_code "${out}/wayland-${ARG_NAME}-protocol-${side}.c")

    add_custom_command(OUTPUT "${c_header}"
        COMMAND ${WAYLAND_SCANNER_EXECUTABLE} ${ws_header} "${ARG_XML}" "${c_header}"
        DEPENDS "${ARG_XML}" VERBATIM)
    add_custom_command(OUTPUT "${c_code}"
        COMMAND ${WAYLAND_SCANNER_EXECUTABLE} private-code "${ARG_XML}" "${c_code}"
        DEPENDS "${ARG_XML}" VERBATIM)
    add_custom_command(OUTPUT "${q_header}"
        COMMAND ${QTWAYLANDSCANNER_EXECUTABLE} ${qs_header} "${ARG_XML}" > "${q_header}"
        DEPENDS "${ARG_XML}" VERBATIM)
    add_custom_command(OUTPUT "${q_code}"
        COMMAND ${QTWAYLANDSCANNER_EXECUTABLE} ${qs_code} "${ARG_XML}" > "${q_code}"
        DEPENDS "${ARG_XML}" "${q_header}" "${c_header}" VERBATIM)

    # Generated code is not ours to fix; keep the build log clean of it.
    set_source_files_properties("${c_code}" "${q_code}" PROPERTIES
        COMPILE_OPTIONS "-w" SKIP_AUTOMOC ON)
    set_source_files_properties("${c_header}" "${q_header}" PROPERTIES SKIP_AUTOMOC ON)
    target_sources(${target} PRIVATE "${c_header}" "${q_header}" "${q_code}")
    if(NOT ARG_SYSTEM_INTERFACES)
        target_sources(${target} PRIVATE "${c_code}")
    endif()
    target_include_directories(${target} PRIVATE "${out}")
endfunction()
