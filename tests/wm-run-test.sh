#!/usr/bin/env bash
# Runs one test under a window manager, inside an X display that is already running (DISPLAY set,
# as tests/xvfb-run-test.sh does):  wm-run-test.sh WM COMMAND...  with WM one of openbox, xfwm4,
# icewm, fluxbox and metacity. Waits until the window manager answers, runs the test with
# FB_WINDOW_MANAGER naming it, and ends the window manager it started.
set -u
wm=$1
shift
tmp=$(mktemp -d)
# A home and configuration folders of its own, so no user settings change what the test sees; the
# test itself keeps the caller's home.
mkdir -p "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/data"
wm_env=(HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data"
    XDG_CONFIG_DIRS=/etc/xdg GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1)
bus=no
case $wm in
openbox) wm_cmd=(openbox --sm-disable) ;;
# xfwm4 reads its settings through xfconf, on the session bus. No compositor: the tests read the screen's pixels as the X server has them.
xfwm4)
    bus=yes
    wm_cmd=(xfwm4 --compositor=off --replace)
    ;;
# icewm's own preferences: no task bar (it would take a strip of the screen), the default focus.
icewm)
    mkdir -p "$tmp/home/.icewm"
    printf 'ShowTaskBar=0\nTaskBarAutoHide=0\n' >"$tmp/home/.icewm/preferences"
    wm_cmd=(env ICEWM_PRIVCFG="$tmp/home/.icewm" icewm --replace)
    ;;
# fluxbox with an empty resource file of its own and no toolbar (it would take a strip of the screen).
fluxbox)
    mkdir -p "$tmp/home/.fluxbox"
    printf 'session.screen0.toolbar.visible: false\nsession.screen0.slit.autoHide: true\n' >"$tmp/home/.fluxbox/init"
    wm_cmd=(fluxbox -rc "$tmp/home/.fluxbox/init")
    ;;
metacity)
    bus=yes
    wm_cmd=(metacity --replace --sm-disable --compositor=none)
    ;;
*)
    echo "wm-run-test.sh: unknown window manager '$wm'" >&2
    rm -rf "$tmp"
    exit 2
    ;;
esac

# A session bus of its own for the window managers that keep their settings behind one.
buspid=
if [[ $bus == yes ]]; then
    { read -r address && read -r buspid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    wm_env+=(DBUS_SESSION_BUS_ADDRESS="$address")
fi

start_wm() {
    env "${wm_env[@]}" "${wm_cmd[@]}" >"$tmp/log" 2>&1 &
    wmpid=$!
}

wmpid=
stop_wm() {
    [[ -n $wmpid ]] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
    [[ -n $buspid ]] && kill "$buspid" 2>/dev/null
    wmpid= buspid=
}
# A runner that is stopped (a test's time-out) ends its window manager and bus too.
trap 'stop_wm; rm -rf "$tmp"' EXIT
trap 'exit 143' TERM INT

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
    echo "$wm did not start on $DISPLAY:" >&2
    cat "$tmp/log" >&2
    xdpyinfo >/dev/null 2>&1 || echo "(the X display does not answer either)" >&2
    stop_wm
    rm -rf "$tmp"
    exit 1
fi

FB_WINDOW_MANAGER=$wm "$@"
rc=$?
if ((rc != 0)); then
    echo "--- $wm said:" >&2
    cat "$tmp/log" >&2
fi
stop_wm
rm -rf "$tmp"
exit $rc
