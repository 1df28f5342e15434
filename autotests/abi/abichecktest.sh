#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# abichecktest.sh <abi-check> <c++ compiler> <scratch directory>
#
# Runs the ABI check on a small library in several versions against the
# baseline of the first one: which changes it lets through, which it stops,
# and that a raised soname lets an incompatible change through.
set -euo pipefail
check="$1"
cxx="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

api='__attribute__((visibility("default")))'
failures=0

# probe <name> <soname> <header> <source>: builds lib<name> with the header
# as its public API.
probe() {
    mkdir -p "$1/include"
    printf '%s\n' "$3" >"$1/include/probe.h"
    printf '#include "probe.h"\n%s\n' "$4" >"$1/probe.cpp"
    "$cxx" -g -O1 -shared -fPIC -fvisibility=hidden -Wl,-soname,"$2" -I"$1/include" "$1/probe.cpp" -o "$1/libprobe.so"
}

# expect <name> <exit status> <text in the output>
expect() {
    local status=0 out
    out="$("$check" baseline.abi "$1/libprobe.so" "$1/include" 2>&1)" || status=$?
    if [ "$status" != "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
        echo "FAIL: $1: exit $status (want $2), output without '$3':"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

probe base libprobe.so.0 \
    "struct Point { int x; int y; }; enum Mode { Near, Far }; $api int length(const Point &p, Mode m);" \
    "int length(const Point &p, Mode m) { return m == Far ? p.x + p.y : p.x; }"
"$check" --update baseline.abi base/libprobe.so base/include >/dev/null
grep -q "soname='libprobe.so.0'" baseline.abi || { echo "FAIL: --update wrote no baseline"; exit 1; }

expect base 0 "matches baseline.abi"

probe added libprobe.so.0 \
    "struct Point { int x; int y; }; enum Mode { Near, Far }; $api int length(const Point &p, Mode m); $api int width(const Point &p);" \
    "int length(const Point &p, Mode m) { return m == Far ? p.x + p.y : p.x; } int width(const Point &p) { return p.x; }"
expect added 0 "'function int width(const Point&)'"

probe appended libprobe.so.0 \
    "struct Point { int x; int y; }; enum Mode { Near, Far, Farther }; $api int length(const Point &p, Mode m);" \
    "int length(const Point &p, Mode m) { return m != Near ? p.x + p.y : p.x; }"
expect appended 0 "abi-check: libprobe.so.0"

probe removed libprobe.so.0 \
    "struct Point { int x; int y; }; enum Mode { Near, Far }; $api int width(const Point &p);" \
    "int width(const Point &p) { return p.x; }"
expect removed 1 "'function int length(const Point&, Mode)'"

probe grown libprobe.so.0 \
    "struct Point { int x; int y; int z; }; enum Mode { Near, Far }; $api int length(const Point &p, Mode m);" \
    "int length(const Point &p, Mode m) { return m == Far ? p.x + p.y + p.z : p.x; }"
expect grown 1 "raise SOLVANE_SOVERSION"

probe renumbered libprobe.so.0 \
    "struct Point { int x; int y; }; enum Mode { Near, Middle, Far }; $api int length(const Point &p, Mode m);" \
    "int length(const Point &p, Mode m) { return m == Far ? p.x + p.y : p.x; }"
expect renumbered 1 "changed incompatibly"

probe raised libprobe.so.1 \
    "struct Point { int x; int y; }; enum Mode { Near, Far }; $api int width(const Point &p);" \
    "int width(const Point &p) { return p.x; }"
expect raised 0 "under the new soname libprobe.so.1"

if [ ! -f missing.abi ] && "$check" missing.abi base/libprobe.so base/include >/dev/null 2>&1; then
    echo "FAIL: a missing baseline passed"
    failures=$((failures + 1))
fi

[ "$failures" = 0 ] || exit 1
echo "abichecktest: all cases as expected"
