#!/usr/bin/env bash
# Runs one test under the openbox window manager, inside an X display that is already running
# (DISPLAY set, as tests/xvfb-run-test.sh does). Waits until the window manager answers, runs the
# test and ends the window manager it started.
set -u
tmp=$(mktemp -d)
# A configuration folder of its own, so no user settings change what the test sees.
start_wm() {
    XDG_CONFIG_HOME=$tmp openbox --sm-disable >"$tmp/log" 2>&1 &
    wmpid=$!
}

# The window manager is ready once the root window names its check window and that window names
# itself (the handshake window managers use to announce themselves). A window manager that ends
# before that (on a loaded machine openbox has been seen to miss the display it was given once)
# is started again, a few times.
ready=no
attempts=0
start_wm
for _ in $(seq 1200); do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    if [[ -n $check ]] &&
        [[ $(xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"$check"* ]]; then
        ready=yes
        break
    fi
    if ! kill -0 "$wmpid" 2>/dev/null; then
        wait "$wmpid" 2>/dev/null
        ((++attempts >= 3)) && break
        start_wm
    fi
    sleep 0.05
done
if [[ $ready != yes ]]; then
    echo "openbox did not start on $DISPLAY:" >&2
    cat "$tmp/log" >&2
    xdpyinfo >/dev/null 2>&1 || echo "(the X display does not answer either)" >&2
    kill "$wmpid" 2>/dev/null
    wait "$wmpid" 2>/dev/null
    rm -rf "$tmp"
    exit 1
fi

"$@"
rc=$?
kill "$wmpid" 2>/dev/null
wait "$wmpid" 2>/dev/null
rm -rf "$tmp"
exit $rc
