# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# Warnings and sanitizers shared by every target of the project.

# API that Qt deprecated before this version does not compile: Qt 5.15 for
# the Qt 5 build, Qt 6.4 (the oldest supported Qt 6) for the Qt 6 build.
if(QT_MAJOR EQUAL 6)
    set(SOLVANE_QT_DISABLE_DEPRECATED_BEFORE 0x060400)
else()
    set(SOLVANE_QT_DISABLE_DEPRECATED_BEFORE 0x050F00)
endif()
add_library(solvane_compiler_settings INTERFACE)
target_compile_options(solvane_compiler_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wcast-align -Wformat=2
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    # Qt's logging macros (qCDebug(category) with no format) trip this under clang.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)
target_compile_definitions(solvane_compiler_settings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS QT_DISABLE_DEPRECATED_BEFORE=${SOLVANE_QT_DISABLE_DEPRECATED_BEFORE})
if(SOLVANE_WARNINGS_AS_ERRORS)
    target_compile_options(solvane_compiler_settings INTERFACE -Werror)
endif()
if(SOLVANE_FUZZ)
    # Coverage instrumentation for libFuzzer in every object; the fuzz targets
    # themselves link the fuzzer's main with -fsanitize=fuzzer.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SOLVANE_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    target_compile_options(solvane_compiler_settings INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(solvane_compiler_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(SOLVANE_SANITIZE)
    target_compile_options(solvane_compiler_settings INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(solvane_compiler_settings INTERFACE -fsanitize=address,undefined)
endif()

# Floating-point arithmetic exactly as written, on every compiler and target.
# The colour formulas promise the same bits everywhere (tests compare them with
# a reference copy and across toolkit versions), but compilers may fuse a
# multiply and an add into one FMA instruction, rounded once instead of twice:
# GCC does so by default wherever the target has FMA, clang within an
# expression. -ffp-contract=off forbids that. It is given to the whole library
# rather than to single files: no code of the library needs the fused form for
# speed, and a colour file added later cannot miss it.
add_library(solvane_exact_float INTERFACE)
target_compile_options(solvane_exact_float INTERFACE -ffp-contract=off)

# solvane_qml_cache_sources(<target> <QML file>...)
#   The C++ that qmlcachegen writes for each QML file of <target>'s QML module
#   declares names that shadow its own parameters: those files alone are
#   built without the shadow warning.
function(solvane_qml_cache_sources target)
    foreach(qml_file IN LISTS ARGN)
        get_filename_component(qml_name "${qml_file}" NAME_WE)
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/.rcc/qmlcache/${target}_${qml_name}_qml.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-shadow=local>")
    endforeach()
endfunction()
