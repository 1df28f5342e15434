# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# cmake -DINPUT=<metatypes.json> -DHEADERS=<file> -DOUTPUT=<metatypes.json> -P SolvanePublicMetatypes.cmake
#   Writes the entries of INPUT (moc's metatypes of every class of the
#   library) whose header is one of the installed ones, listed one file name
#   a line in HEADERS: what QML type registration of an application needs,
#   without the internal classes.
cmake_minimum_required(VERSION 3.19)

file(READ "${INPUT}" all)
file(STRINGS "${HEADERS}" public)
string(JSON count LENGTH "${all}")
# Joined as a string, not a list: JSON may hold semicolons.
set(body "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON entry GET "${all}" ${i})
        string(JSON header ERROR_VARIABLE missing GET "${entry}" inputFile)
        if(NOT missing AND header IN_LIST public)
            if(body)
                string(APPEND body ",\n")
            endif()
            string(APPEND body "${entry}")
        endif()
    endforeach()
endif()
file(WRITE "${OUTPUT}.tmp" "[\n${body}\n]\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
