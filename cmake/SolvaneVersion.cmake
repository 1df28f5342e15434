# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# Release number, soname and the compatibility promises made about them.
#
# PROJECT_VERSION (project() in the top-level CMakeLists.txt) is the release
# number. SOLVANE_SOVERSION is the soname number, libSolvane.so.<SOVERSION>:
# it counts incompatible ABI changes and is raised with every one of them,
# whatever the release number does. `./run abi` holds the library to that: it
# fails on an incompatible change against the baseline in abi/ unless the
# soname differs from the baseline's.
#
# While the major release number is 0 the API may still change between minor
# releases, so the CMake package accepts a request for 0.y only from 0.y.z
# (SameMinorVersion). From 1.0 on, every release of a major is compatible with
# the earlier ones of that major (SameMajorVersion).
set(SOLVANE_SOVERSION 1)

if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(SOLVANE_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
    set(SOLVANE_PACKAGE_COMPATIBILITY ${SOLVANE_PACKAGE_COMPATIBILITY})
endif()

set(SOLVANE_VERSION_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/solvane_version.h.in")

# solvane_version_header(<output file>)
#   Writes solvane_version.h with the release number of this build.
function(solvane_version_header output)
    configure_file("${SOLVANE_VERSION_TEMPLATE}" "${output}" @ONLY)
endfunction()

# solvane_package_version_file(<output file>)
#   Writes the ConfigVersion file of a CMake package with the compatibility
#   above.
function(solvane_package_version_file output)
    write_basic_package_version_file("${output}" VERSION ${PROJECT_VERSION}
        COMPATIBILITY ${SOLVANE_PACKAGE_COMPATIBILITY})
endfunction()
