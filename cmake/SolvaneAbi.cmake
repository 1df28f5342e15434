# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# solvane_abi_library(<shared library target> INCLUDE_DIR <installed header directory>)
#   Lists the library for `./run abi`: <build>/abi/lib<OUTPUT_NAME>.library
#   holds the soname file and the public header directory, both relative to
#   an install prefix. The check installs the build into a scratch prefix and
#   compares what it finds there with the baseline abi/lib<OUTPUT_NAME>.abi.
function(solvane_abi_library target)
    cmake_parse_arguments(ARG "" "INCLUDE_DIR" "" ${ARGN})
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/abi/lib${name}.library"
        CONTENT "${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:${target}>\n${ARG_INCLUDE_DIR}\n")
endfunction()
