# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# solvane_version_node(<variable> <library name> <soversion>)
#   The name of the version node of lib<library name>.so.<soversion>.
function(solvane_version_node variable name soversion)
    set(${variable} "${name}_${soversion}" PARENT_SCOPE)
endfunction()

# solvane_symbol_versions(<shared library target>)
#   Links the library with a version script that tags every exported symbol
#   with the version node <OUTPUT_NAME>_<SOVERSION> (Solvane_1 for
#   libSolvane.so.1), as Qt tags its own with Qt_5. The dynamic linker then
#   binds an application's references to this library's node, so a library of
#   another soname or another Qt major that exports the same names cannot
#   satisfy them by accident. Which symbols are exported is still decided by
#   visibility (SOLVANE_EXPORT); the script only names their version.
function(solvane_symbol_versions target)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    get_target_property(soversion ${target} SOVERSION)
    if(NOT soversion AND NOT soversion STREQUAL "0")
        message(FATAL_ERROR "solvane_symbol_versions(${target}): the target has no SOVERSION")
    endif()
    solvane_version_node(node ${name} ${soversion})
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.version")
    file(CONFIGURE OUTPUT "${script}" CONTENT "${node} {\n    *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
