# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P geodefaulttest.cmake
#
# Whether a build installs geo-scheme-handler follows the Qt major on every
# configure: one library-only tree is configured for Qt 5, then Qt 6, then
# Qt 5 again, and its install rules must hold the program exactly for Qt 6.
# A value the user sets holds whatever the major. Skipped when either
# major's packages are missing.

set(tree "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${WORK_DIR}")

# configure(<major> [cmake options...]) -> installs_geo (TRUE/FALSE)
function(configure major)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${tree}" -G "${GENERATOR}"
            -DSOLVANE_LIBRARY_ONLY=ON -DSOLVANE_QT_MAJOR_VERSION=${major} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        if(output MATCHES "Could not find a package configuration file provided by \"Qt[56]")
            # The test's SKIP_REGULAR_EXPRESSION matches this.
            message(FATAL_ERROR "geodefaulttest: Qt ${major} is not installed; skipped")
        endif()
        message(FATAL_ERROR "configuring for Qt ${major} failed:\n${output}")
    endif()
    file(READ "${tree}/src/geo-scheme-handler/cmake_install.cmake" rules)
    if(rules MATCHES "geo-scheme-handler\\.desktop")
        set(installs_geo TRUE PARENT_SCOPE)
    else()
        set(installs_geo FALSE PARENT_SCOPE)
    endif()
endfunction()

# expect(<major> <TRUE|FALSE> <what> [cmake options...])
function(expect major wanted what)
    configure(${major} ${ARGN})
    if(NOT installs_geo STREQUAL wanted)
        message(FATAL_ERROR "${what}: the Qt ${major} tree installs geo-scheme-handler: ${installs_geo}, expected ${wanted}")
    endif()
endfunction()

expect(5 FALSE "fresh Qt 5 tree")
expect(6 TRUE "the same tree reconfigured for Qt 6")
expect(5 FALSE "and back to Qt 5")
expect(5 TRUE "set ON by the user" -DSOLVANE_INSTALL_GEO_SCHEME_HANDLER=ON)
expect(6 TRUE "still ON after a change of major")
expect(6 FALSE "set OFF by the user" -DSOLVANE_INSTALL_GEO_SCHEME_HANDLER=OFF)
expect(6 TRUE "back to the default" -DSOLVANE_INSTALL_GEO_SCHEME_HANDLER=)
message("geodefaulttest: geo-scheme-handler follows the Qt major, and the user's choice holds")
