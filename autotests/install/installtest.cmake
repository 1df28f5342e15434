# cmake -DMODE=install -DBUILD_DIR=<build tree> -DPREFIX=<dir> -P installtest.cmake
# cmake -DMODE=<cmake|pkgconfig|symbols> -DPREFIX=<dir> -DPACKAGE=<Solvane|Solvane6>
#       -DWORK_DIR=<scratch> -DCONSUMER_SOURCE=<dir> -DGENERATOR=<generator>
#       -DCXX_COMPILER=<path> [-DSANITIZE_FLAGS=<flags>] -P installtest.cmake
# cmake -DMODE=sidebyside -DBUILD_DIR=<build tree> -DOTHER_BUILD_DIR=<build tree>
#       -DPREFIX=<dir> -DWORK_DIR=<scratch> -P installtest.cmake
#
# MODE install installs the build tree into a fresh PREFIX. The modes cmake,
# pkgconfig and symbols use that prefix: they build and run the consumer
# application against PACKAGE in it (through the CMake package or through
# pkg-config), or check the dynamic symbol table of the installed library:
# the public colour functions are exported, the internal colour-space class
# is not. MODE sidebyside installs two build trees (one per Qt major) each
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
    message(STATUS "installtest: VelColorUtils exported, VelHCY hidden")
    return()
endif()

if(MODE STREQUAL "pkgconfig")
    set(use_pkgconfig ON)
elseif(MODE STREQUAL "cmake")
    set(use_pkgconfig OFF)
else()
    message(FATAL_ERROR "installtest: unknown MODE '${MODE}'")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
# The consumer is copied out of the source tree so that nothing can reach
# the library's sources or build tree by relative paths.
file(COPY "${CONSUMER_SOURCE}/" DESTINATION "${WORK_DIR}/consumer")
set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
set(ENV{CMAKE_PREFIX_PATH} "")
run("${CMAKE_COMMAND}" -S "${WORK_DIR}/consumer" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCONSUMER_USE_PKGCONFIG=${use_pkgconfig}"
    "-DCONSUMER_PACKAGE=${PACKAGE}"
    "-DCONSUMER_EXPECTED_PREFIX=${prefix}"
    "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_FLAGS}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${libdir}" "${WORK_DIR}/build/consumer")
if(NOT run_output MATCHES "consumer: ok")
    message(FATAL_ERROR "installtest: unexpected consumer output:\n${run_output}")
endif()
message(STATUS "installtest: consumer built with ${MODE} and ran: ${run_output}")
