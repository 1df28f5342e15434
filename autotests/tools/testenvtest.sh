#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# testenvtest.sh TESTENV
#
# testenv with a private bus on which the desktop's real portal runs: the
# portal starts the document portal, which mounts a FUSE file system at
# $XDG_RUNTIME_DIR/doc. The command leaves that server unable to react (it
# is stopped), a mount of its own (as root) and a process in the background.
# testenv must return the command's exit status and leave nothing behind: no
# directory, no mount, no process of the run. A client the command leaves
# behind ends before its server, without a word.
set -euo pipefail

testenv="$1"
scratch=$(mktemp -d /tmp/solvane-testenvtest.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What runs inside testenv: $1 is the exit status to end with.
cat >"$scratch/command" <<'COMMAND'
set -eu
echo "$SOLVANE_TEST_TMPDIR" >"$SCRATCH/tmpdir"
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme >/dev/null
mounted=0
for i in $(seq 200); do
    if awk -v m="$XDG_RUNTIME_DIR/doc" '$5 == m { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        mounted=1
        break
    fi
    sleep 0.05
done
[ "$mounted" = 1 ] || { echo "the document portal did not mount $XDG_RUNTIME_DIR/doc" >&2; exit 90; }
# The document portal of this run, found by its environment, stopped: it
# cannot unmount its file system when the bus goes away.
for environ in $(grep -lzxF "SOLVANE_TEST_TMPDIR=$SOLVANE_TEST_TMPDIR" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    case "$(cat "/proc/$pid/comm" 2>/dev/null)" in xdg-document-po*) kill -STOP "$pid" ;; esac
done
if [ "$(id -u)" = 0 ]; then
    mkdir "$SOLVANE_TEST_TMPDIR/mnt"
    mount -t tmpfs solvane-test "$SOLVANE_TEST_TMPDIR/mnt"
fi
sleep 3600 >/dev/null 2>&1 &
exit "$1"
COMMAND

for code in 0 7; do
    rm -f "$scratch/tmpdir"
    status=0
    SCRATCH="$scratch" timeout 60 "$testenv" --xvfb --dbus -- sh "$scratch/command" "$code" \
        >"$scratch/log" 2>&1 || status=$?
    if [ "$status" != "$code" ]; then
        fail "exit status $status, the command's was $code"
        cat "$scratch/log" >&2
    fi
    [ -s "$scratch/tmpdir" ] || { fail "the command did not run"; continue; }
    tmp=$(cat "$scratch/tmpdir")
    [ ! -e "$tmp" ] || fail "$tmp is still there"
    if awk -v dir="$tmp/" 'index($5, dir) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        fail "still mounted under $tmp"
    fi
    left=$(grep -lzxF "SOLVANE_TEST_TMPDIR=$tmp" /proc/[0-9]*/environ 2>/dev/null || true)
    if [ -n "$left" ]; then
        fail "processes of the run are left: $(echo "$left" | tr '\n' ' ')"
        # They are this test's own: end them by PID so that nothing lingers.
        for environ in $left; do
            pid="${environ#/proc/}"
            kill -CONT "${pid%/environ}" 2>/dev/null || true
            kill -KILL "${pid%/environ}" 2>/dev/null || true
        done
    fi
    # Whatever is left mounted, take it away for the next round.
    awk -v dir="$tmp/" 'index($5, dir) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
        while read -r mount; do fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true; done
    rm -rf "$tmp" 2>/dev/null || true
done

# A client that the command leaves running goes before the servers it talks
# to, so that it ends quietly: wl-copy serves its copy from the background
# until replaced, and once the compositor has gone it prints
# "wl_display_dispatch: Broken pipe". testenv waits for what it ends, so all
# it printed is in the log when testenv returns.
status=0
timeout 60 "$testenv" --sway -- sh -c 'echo copied | wl-copy' >"$scratch/log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "exit status $status of a run that left wl-copy serving"
if [ -s "$scratch/log" ]; then
    fail "a run that left wl-copy serving printed: $(cat "$scratch/log")"
fi

# wl-copy serves from a /tmp of its own, so that a copy ended by a signal
# leaves nothing in the machine's /tmp: the copy is in the process's own
# /tmp (seen through /proc/PID/root), and nowhere in the shared one.
marker="testenv-private-tmp-$$-$RANDOM"
# shellcheck disable=SC2016 # expanded by the command's shell
timeout 60 "$testenv" --sway -- sh -c '
    echo "$0" | wl-copy --foreground & pid=$!
    until [ "$(wl-paste 2>/dev/null)" = "$0" ]; do sleep 0.05; done
    grep -qs "$0" /proc/$pid/root/tmp/wl-copy-buffer-*/* || echo "not in its own /tmp"
    ! grep -qs "$0" /tmp/wl-copy-buffer-*/* || echo "in the shared /tmp"
    kill -TERM $pid' "$marker" >"$scratch/log" 2>&1 || fail "exit status of the private /tmp run"
if [ -s "$scratch/log" ]; then
    fail "wl-copy's buffer: $(cat "$scratch/log")"
fi
if grep -qs "$marker" /tmp/wl-copy-buffer-*/*; then
    fail "a wl-copy ended by SIGTERM left its buffer in /tmp"
fi

[ "$failures" = 0 ] && echo "PASS"
exit "$((failures > 0))"
