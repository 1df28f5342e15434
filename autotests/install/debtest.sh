#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# debtest.sh <directory with the .deb files> <scratch root>
#
# Checks the Debian packages of one build as a distribution and its users
# see them, unpacked (dpkg-deb -x) into the scratch root: every path belongs
# to one package only, so they install together (both Qt majors included);
# each shared library's package is named after its soname; for each -dev
# package, the install tests' consumer builds and runs against the root
# through the CMake package, through pkg-config and with a bare compiler
# command; the QML module loads from the root; geo-scheme-handler runs from
# the root.
set -euo pipefail
debs="$1"
root="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
failures=0
fail() {
    echo "debtest: FAIL: $*" >&2
    failures=$((failures + 1))
}

shopt -s nullglob
packages=("$debs"/*.deb)
[ ${#packages[@]} -gt 0 ] || { echo "debtest: no packages in $debs" >&2; exit 1; }

# Files and links (not directories) of every package, once each.
duplicates="$(for deb in "${packages[@]}"; do
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||'
done | sort | uniq -d)"
[ -z "$duplicates" ] || fail "paths shipped by more than one package: $duplicates"

# Each shared library sits in the package its soname names.
for deb in "${packages[@]}"; do
    package="$(dpkg-deb -f "$deb" Package)"
    while read -r soname; do
        want="$("$here/../../debian/soname-package" "$soname")"
        [ "$package" = "$want" ] || fail "$soname is in $package, not in $want"
    done < <(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed -n 's|.*/\(lib[^/]*\.so\.[0-9]*\)$|\1|p')
done

# Each -dev package (libsolvane-dev for Qt 5, libsolvane6-dev for Qt 6) with
# its library: the consumer builds against it the README's ways.
devs=("$debs"/*-dev_*.deb)
[ ${#devs[@]} -gt 0 ] || fail "no -dev package in $debs"
for dev in "${devs[@]}"; do
    link="$(dpkg-deb -c "$dev" | awk '{ print $6 }' | grep -E '/lib[^/]*\.so$' || true)"
    [ -n "$link" ] || { fail "$(basename "$dev") holds no lib*.so"; continue; }
    name="$(basename "$link" .so)"
    name="${name#lib}"
    library="$(readlink -f "$root/${link#./}")"
    [ -f "$library" ] || { fail "$link leads to no library in $root"; continue; }
    soname="$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')"
    node="$(sed 's/^lib\(.*\)\.so\.\([0-9]*\)$/\1_\2/' <<<"$soname")"
    version="$(dpkg-deb -f "$dev" Version)"
    work="$(dirname "$root")/consumer/$name"
    for mode in cmake pkgconfig compiler version symbols; do
        if ! cmake -DMODE="$mode" -DPREFIX="$root/usr" -DPACKAGE="$name" -DWORK_DIR="$work/$mode" \
            -DCONSUMER_SOURCE="$here/consumer" -DGENERATOR=Ninja -DCXX_COMPILER=c++ \
            -DVERSION="$version" -DVERSION_NODE="$node" -P "$here/installtest.cmake"; then
            fail "installtest $mode of $name against the packages"
        fi
    done
done

# The QML module, from the root, in an application's QML found through
# QML_IMPORT_PATH.
qml_debs=("$debs"/qml6-module-solvane_*.deb)
if [ ${#qml_debs[@]} -ne 1 ]; then
    fail "no single qml6-module-solvane package in $debs"
elif ! cmake -DMODE=qml -DPREFIX="$root/usr" -DWORK_DIR="$(dirname "$root")/consumer/qml" \
    -DQML_CONSUMER="$here/qmlconsumer/tst_consumer.qml" -DQML_RUNNER=/usr/lib/qt6/bin/qmltestrunner \
    -P "$here/installtest.cmake"; then
    fail "installtest qml against the packages"
fi

# The program, from the root, with its desktop file.
handler="$root/usr/bin/geo-scheme-handler"
desktop="$root/usr/share/applications/geo-scheme-handler.desktop"
if [ ! -x "$handler" ] || [ ! -f "$desktop" ]; then
    fail "geo-scheme-handler or its desktop file is missing"
else
    grep -qx 'MimeType=x-scheme-handler/geo;' "$desktop" || fail "the desktop file does not claim geo: URIs"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    fi
    address="$(QT_QPA_PLATFORM=offscreen "$handler" --print 'geo:46.1,7.783?z=12')" || fail "geo-scheme-handler --print failed"
    [ "$address" = "https://www.openstreetmap.org/?mlat=46.1&mlon=7.783#map=12/46.1/7.783" ] ||
        fail "geo-scheme-handler printed '$address'"
fi

[ "$failures" = 0 ] || exit 1
echo "debtest: the packages install together and serve a consumer of each library, the QML consumer and geo-scheme-handler"
