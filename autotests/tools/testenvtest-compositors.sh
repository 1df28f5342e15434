#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

# testenvtest-compositors.sh TESTENV
#
# testenv with each compositor beside sway: the command finds a Wayland
# socket with the globals that compositor is chosen for (weston: no seat and
# no data-control; phoc: a seat and data-control, no shortcut inhibition),
# no X display, and after it nothing of the run is left: no directory, no
# process (phoc's start-up command stays running until the clean-up).
set -euo pipefail

testenv="$1"
scratch=$(mktemp -d /tmp/solvane-testenvtest.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What runs inside testenv: the globals the compositor announces, one
# interface name a line, after the run's directory and the platform.
cat >"$scratch/command" <<'COMMAND'
set -eu
echo "$SOLVANE_TEST_TMPDIR" >"$SCRATCH/tmpdir"
{
    echo "platform=$QT_QPA_PLATFORM display=${DISPLAY:-} socket=$WAYLAND_DISPLAY"
    # wl-paste lists the registry's globals in its protocol log, and needs
    # no seat to do so.
    WAYLAND_DEBUG=1 wl-paste --list-types 2>&1 | sed -n 's/.*wl_registry@[0-9]*\.global([0-9]*, "\([^"]*\)".*/\1/p'
} >"$SCRATCH/globals"
COMMAND

# option, globals that must be there, globals that must not
rows=(
    "--weston|wl_compositor xdg_wm_base|wl_seat zwlr_data_control_manager_v1 ext_data_control_manager_v1"
    "--phoc|wl_seat zwlr_data_control_manager_v1 zwp_virtual_keyboard_manager_v1|zwp_keyboard_shortcuts_inhibit_manager_v1"
)

for row in "${rows[@]}"; do
    IFS='|' read -r option present absent <<<"$row"
    rm -f "$scratch/tmpdir" "$scratch/globals"
    status=0
    SCRATCH="$scratch" timeout 60 "$testenv" "$option" -- sh "$scratch/command" >"$scratch/log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        fail "$option: exit status $status"
        cat "$scratch/log" >&2
    fi
    [ -s "$scratch/tmpdir" ] || { fail "$option: the command did not run"; continue; }
    first=$(head -n 1 "$scratch/globals")
    case "$first" in
        "platform=wayland display= socket=wayland-"*) ;;
        *) fail "$option: environment $first" ;;
    esac
    for global in $present; do
        grep -qxF "$global" "$scratch/globals" || fail "$option: no $global"
    done
    for global in $absent; do
        if grep -qxF "$global" "$scratch/globals"; then fail "$option: $global is there"; fi
    done
    tmp=$(cat "$scratch/tmpdir")
    [ ! -e "$tmp" ] || fail "$option: $tmp is still there"
    left=$(grep -lzxF "SOLVANE_TEST_TMPDIR=$tmp" /proc/[0-9]*/environ 2>/dev/null || true)
    if [ -n "$left" ]; then
        fail "$option: processes of the run are left: $(echo "$left" | tr '\n' ' ')"
        # They are this test's own: end them by PID so that nothing lingers.
        for environ in $left; do
            pid="${environ#/proc/}"
            kill -KILL "${pid%/environ}" 2>/dev/null || true
        done
    fi
done

[ "$failures" = 0 ] && echo "PASS"
exit "$((failures > 0))"
