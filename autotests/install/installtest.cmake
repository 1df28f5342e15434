# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# cmake -DMODE=install -DBUILD_DIR=<build tree> -DPREFIX=<dir> -P installtest.cmake
# cmake -DMODE=<cmake|pkgconfig|compiler|version|symbols> -DPREFIX=<dir> -DPACKAGE=<Solvane|Solvane6>
#       -DWORK_DIR=<scratch> -DCONSUMER_SOURCE=<dir> -DGENERATOR=<generator>
#       -DCXX_COMPILER=<path> [-DSANITIZE_FLAGS=<flags>] [-DVERSION=<x.y.z>]
#       [-DVERSION_NODE=<node>] [-DCHECK_HEADERS=OFF] -P installtest.cmake
# cmake -DMODE=qml -DPREFIX=<dir> -DWORK_DIR=<scratch> -DQML_CONSUMER=<file> -DQML_RUNNER=<path>
#       -P installtest.cmake
# cmake -DMODE=sidebyside -DBUILD_DIR=<build tree> -DOTHER_BUILD_DIR=<build tree>
#       -DPREFIX=<dir> -DWORK_DIR=<scratch> -P installtest.cmake
#
# MODE install installs the build tree into a fresh PREFIX. The modes cmake,
# pkgconfig, compiler, version and symbols use that prefix (an install prefix,
# or a scratch root with unpacked distribution packages and PREFIX its usr/):
# they build and run the consumer application against PACKAGE in it the ways
# the README tells (through the CMake package, through pkg-config in CMake, or
# with a bare compiler command and pkg-config), check which requested versions
# the CMake package accepts, or check the dynamic symbol table of the
# installed library: the public colour functions are exported with the
# library's version node, the internal colour-space class is not exported.
# The cmake and pkgconfig modes also compile every installed header on its
# own, unless CHECK_HEADERS is OFF.
# MODE qml runs the QML consumer in QML_RUNNER (qmltestrunner) against the
# QML module installed below PREFIX, found through QML_IMPORT_PATH alone;
# without it the module must not be found.
# MODE sidebyside installs two build trees (one per Qt major) each
# into a scratch prefix of its own, fails when both install a file of the
# same name, and then installs both into the one PREFIX.
cmake_minimum_required(VERSION 3.16)

foreach(var MODE PREFIX)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "installtest: ${var} is not set")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " cmdline)
        message(FATAL_ERROR "installtest: '${cmdline}' failed (${status}):\n${out}\n${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${PREFIX}")
if(MODE STREQUAL "install")
    file(REMOVE_RECURSE "${prefix}")
    run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
    message(STATUS "installtest: installed into ${prefix}")
    return()
endif()

if(MODE STREQUAL "sidebyside")
    foreach(var BUILD_DIR OTHER_BUILD_DIR WORK_DIR)
        if(NOT DEFINED ${var})
            message(FATAL_ERROR "installtest: ${var} is not set")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${WORK_DIR}" "${prefix}")
    set(seen "")
    foreach(dir "${BUILD_DIR}" "${OTHER_BUILD_DIR}")
        string(MD5 key "${dir}")
        set(alone "${WORK_DIR}/${key}")
        run("${CMAKE_COMMAND}" --install "${dir}" --prefix "${alone}")
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${alone}" "${alone}/*")
        if(NOT files)
            message(FATAL_ERROR "installtest: ${dir} installed nothing")
        endif()
        foreach(file IN LISTS files)
            if(file IN_LIST seen)
                message(FATAL_ERROR "installtest: ${BUILD_DIR} and ${OTHER_BUILD_DIR} both install ${file}")
            endif()
        endforeach()
        list(APPEND seen ${files})
        run("${CMAKE_COMMAND}" --install "${dir}" --prefix "${prefix}")
    endforeach()
    message(STATUS "installtest: both builds installed into ${prefix} without a common file")
    return()
endif()

if(MODE STREQUAL "qml")
    foreach(var WORK_DIR QML_CONSUMER QML_RUNNER)
        if(NOT DEFINED ${var})
            message(FATAL_ERROR "installtest: ${var} is not set")
        endif()
    endforeach()
    file(GLOB_RECURSE qmldirs LIST_DIRECTORIES false "${prefix}/qmldir")
    list(FILTER qmldirs INCLUDE REGEX "/Solvane/qmldir$")
    list(LENGTH qmldirs count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "installtest: expected one Solvane/qmldir below ${prefix}, found '${qmldirs}'")
    endif()
    get_filename_component(module_dir "${qmldirs}" DIRECTORY)
    get_filename_component(import_dir "${module_dir}" DIRECTORY)
    # Outside the source tree, so that no file beside it can stand in.
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(COPY "${QML_CONSUMER}" DESTINATION "${WORK_DIR}")
    get_filename_component(consumer_name "${QML_CONSUMER}" NAME)
    set(consumer "${WORK_DIR}/${consumer_name}")
    set(ENV{QT_QPA_PLATFORM} offscreen)
    unset(ENV{LD_LIBRARY_PATH})
    unset(ENV{QML_IMPORT_PATH})
    unset(ENV{QML2_IMPORT_PATH})
    execute_process(COMMAND "${QML_RUNNER}" -input "${consumer}" RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(status EQUAL 0)
        message(FATAL_ERROR "installtest: the QML consumer found a Solvane module outside ${prefix}; "
            "this test needs a system without one:\n${out}")
    endif()
    set(ENV{QML_IMPORT_PATH} "${import_dir}")
    run("${QML_RUNNER}" -input "${consumer}")
    if(NOT run_output MATCHES "Totals: [1-9][0-9]* passed, 0 failed")
        message(FATAL_ERROR "installtest: unexpected QML consumer output:\n${run_output}")
    endif()
    # Beside the CMake package, the public classes' metatypes for QML type
    # registration in applications, without the internal ones.
    file(GLOB_RECURSE metatypes LIST_DIRECTORIES false "${prefix}/solvane6_metatypes.json")
    list(FILTER metatypes INCLUDE REGEX "/cmake/Solvane6/solvane6_metatypes.json$")
    if(NOT metatypes)
        message(FATAL_ERROR "installtest: no cmake/Solvane6/solvane6_metatypes.json below ${prefix}")
    endif()
    file(READ "${metatypes}" json)
    foreach(class VelSystemClipboard VelClipboardReadResult VelColorSchemeWatcher VelModifierKeyInfo)
        if(NOT json MATCHES "\"qualifiedClassName\" *: *\"${class}\"")
            message(FATAL_ERROR "installtest: ${metatypes} lacks ${class}")
        endif()
    endforeach()
    if(json MATCHES "\"qualifiedClassName\" *: *\"Solvane[A-Za-z]*::")
        message(FATAL_ERROR "installtest: ${metatypes} holds internal classes")
    endif()
    message(STATUS "installtest: the QML consumer ran against ${module_dir} through QML_IMPORT_PATH; "
        "${metatypes} holds the public classes only")
    return()
endif()

if(NOT DEFINED PACKAGE)
    message(FATAL_ERROR "installtest: PACKAGE is not set")
endif()
file(GLOB_RECURSE libraries LIST_DIRECTORIES false "${prefix}/lib${PACKAGE}.so")
list(LENGTH libraries count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "installtest: expected one lib${PACKAGE}.so below ${prefix}, found '${libraries}'")
endif()
get_filename_component(libdir "${libraries}" DIRECTORY)

if(MODE STREQUAL "symbols")
    find_program(NM nm REQUIRED)
    run("${NM}" -D --defined-only "${libraries}")
    set(mangled "${run_output}")
    run("${NM}" -DC --defined-only "${libraries}")
    set(demangled "${run_output}")
    foreach(fn hue chroma luma getHcy hcyColor contrastRatio lighten darken shade tint mix overlayColors)
        string(FIND "${demangled}" " VelColorUtils::${fn}(" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "installtest: VelColorUtils::${fn} is not exported:\n${demangled}")
        endif()
    endforeach()
    # Checked in both forms, so neither a demangler quirk nor a mangled
    # nested name can hide an exported symbol of the internal class.
    foreach(out "${mangled}" "${demangled}")
        if(out MATCHES "VelHCY")
            message(FATAL_ERROR "installtest: the internal VelHCY is exported:\n${demangled}")
        endif()
    endforeach()
    # Every symbol the library defines carries its version node; a symbol
    # left unversioned (or tagged with another node) would bind to any
    # library of the same name, whatever its soname or Qt major.
    find_program(OBJDUMP objdump REQUIRED)
    run("${OBJDUMP}" -T "${libraries}")
    string(REPLACE "\n" ";" lines "${run_output}")
    set(tagged 0)
    foreach(line IN LISTS lines)
        # address, flags, section, size, version, name
        if(NOT line MATCHES "^[0-9a-f]+ .* ([^ \t]+)\t[0-9a-f]+ +([^ ]+) +(.+)$")
            continue()
        endif()
        set(section "${CMAKE_MATCH_1}")
        set(version "${CMAKE_MATCH_2}")
        set(symbol "${CMAKE_MATCH_3}")
        if(section STREQUAL "*UND*")
            continue()
        endif()
        if(NOT version STREQUAL VERSION_NODE)
            message(FATAL_ERROR "installtest: ${symbol} has version '${version}', not ${VERSION_NODE}:\n${run_output}")
        endif()
        math(EXPR tagged "${tagged} + 1")
    endforeach()
    # The colour functions are among them, so the loop above saw the table.
    string(REGEX MATCH " ${VERSION_NODE} +_ZN13VelColorUtils13contrastRatio" found "${run_output}")
    if(NOT found)
        message(FATAL_ERROR "installtest: no VelColorUtils symbols with version ${VERSION_NODE}:\n${run_output}")
    endif()
    message(STATUS "installtest: VelColorUtils exported, VelHCY hidden, ${tagged} symbols of version ${VERSION_NODE}")
    return()
endif()

if(MODE STREQUAL "version")
    # Which requested versions find_package(Solvane <version>) accepts. While
    # the major number is 0, a minor release may break the API, so only the
    # same minor is accepted; from 1.0 on, the same major.
    string(REPLACE "." ";" parts "${VERSION}")
    list(GET parts 0 major)
    list(GET parts 1 minor)
    math(EXPR next_minor "${minor} + 1")
    math(EXPR next_major "${major} + 1")
    set(accepted "${major}.${minor}" "${VERSION}")
    set(rejected "${major}.${next_minor}" "${next_major}.0")
    if(major EQUAL 0)
        if(minor GREATER 0)
            math(EXPR previous_minor "${minor} - 1")
            list(APPEND rejected "0.${previous_minor}")
        endif()
    else()
        list(APPEND accepted "${major}.0")
    endif()
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(WRITE "${WORK_DIR}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)
project(VersionProbe LANGUAGES CXX)
find_package(${PACKAGE} \${REQUESTED} REQUIRED)
")
    set(ENV{CMAKE_PREFIX_PATH} "")
    foreach(requested IN LISTS accepted rejected)
        execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/src" -B "${WORK_DIR}/${requested}"
            -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${prefix}"
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DREQUESTED=${requested}"
            RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(requested IN_LIST accepted AND NOT status EQUAL 0)
            message(FATAL_ERROR "installtest: ${PACKAGE} ${VERSION} refused a request for ${requested}:\n${err}")
        elseif(NOT requested IN_LIST accepted AND status EQUAL 0)
            message(FATAL_ERROR "installtest: ${PACKAGE} ${VERSION} accepted a request for ${requested}")
        endif()
    endforeach()
    message(STATUS "installtest: ${PACKAGE} ${VERSION} accepts ${accepted}, refuses ${rejected}")
    return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
# The consumer is copied out of the source tree so that nothing can reach
# the library's sources or build tree by relative paths.
file(COPY "${CONSUMER_SOURCE}/" DESTINATION "${WORK_DIR}/consumer")
set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
set(ENV{CMAKE_PREFIX_PATH} "")

function(expect_ok)
    if(NOT run_output MATCHES "consumer: ok")
        message(FATAL_ERROR "installtest: unexpected consumer output:\n${run_output}")
    endif()
endfunction()

if(MODE STREQUAL "compiler")
    # The README's command lines for a program built without CMake against a
    # private prefix: pkg-config for the flags, and a run path (or
    # LD_LIBRARY_PATH) so that the program finds the library when it starts.
    # The pkg-config module of Solvane6 is solvane6.
    string(TOLOWER "${PACKAGE}" module)
    set(source "${WORK_DIR}/consumer/main.cpp")
    set(program "${WORK_DIR}/consumer-rpath")
    set(flags "${SANITIZE_FLAGS} -DCONSUMER_EXPECTED_VERSION=\\\"$(pkg-config --modversion ${module})\\\"")
    run(sh -c "'${CXX_COMPILER}' -fPIC ${flags} '${source}' -o '${program}' $(pkg-config --cflags --libs ${module}) -Wl,-rpath,$(pkg-config --variable=libdir ${module})")
    run("${program}")
    expect_ok()
    set(program "${WORK_DIR}/consumer-plain")
    run(sh -c "'${CXX_COMPILER}' -fPIC ${flags} '${source}' -o '${program}' $(pkg-config --cflags --libs ${module})")
    # Without a run path the library must not be found: otherwise the
    # program above proved nothing about the run path.
    execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
    if(status EQUAL 0)
        message(FATAL_ERROR "installtest: a program without run path found a libSolvane outside ${prefix}; "
            "this test needs a system without one")
    endif()
    run(sh -c "LD_LIBRARY_PATH=\"$(pkg-config --variable=libdir ${module})\" '${program}'")
    expect_ok()
    message(STATUS "installtest: consumer built with the compiler and pkg-config ran with a run path and with LD_LIBRARY_PATH")
    return()
endif()

if(MODE STREQUAL "pkgconfig")
    set(use_pkgconfig ON)
elseif(MODE STREQUAL "cmake")
    set(use_pkgconfig OFF)
else()
    message(FATAL_ERROR "installtest: unknown MODE '${MODE}'")
endif()

if(DEFINED CHECK_HEADERS)
    set(check_headers "${CHECK_HEADERS}")
else()
    set(check_headers ON)
endif()
run("${CMAKE_COMMAND}" -S "${WORK_DIR}/consumer" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCONSUMER_USE_PKGCONFIG=${use_pkgconfig}"
    "-DCONSUMER_PACKAGE=${PACKAGE}"
    "-DCONSUMER_EXPECTED_PREFIX=${prefix}"
    "-DCONSUMER_CHECK_HEADERS=${check_headers}"
    "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_FLAGS}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
# No LD_LIBRARY_PATH: CMake gives programs in the build tree a run path to
# the libraries of imported targets, which is what the README relies on.
run("${WORK_DIR}/build/consumer")
expect_ok()
if(check_headers)
    set(headers "each installed header compiled on its own")
else()
    set(headers "installed headers not compiled one by one (CHECK_HEADERS=OFF)")
endif()
message(STATUS "installtest: consumer built with ${MODE} and ran, ${headers}: ${run_output}")
