#!/usr/bin/env bash
# Runs one test executable under a private Xvfb, so that GUI tests running in parallel never share a screen.
# Leading `--xvfb ARG` options pass ARG on to Xvfb (e.g. `--xvfb -extension --xvfb MIT-SHM`).
set -u
xvfb_args=()
while [[ ${1-} == --xvfb ]]; do
    xvfb_args+=("$2")
    shift 2
done
tmp=$(mktemp -d)
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "${xvfb_args[@]}" 3>"$tmp/display" 2>"$tmp/log" &
xpid=$!
# Xvfb writes its display number once it accepts clients. The read returns then, or at once when Xvfb
# ends without one; the minute is only a cap for an Xvfb that hangs.
display=
read -r -t 60 display <"$tmp/display" || true
if [[ -z $display ]]; then
    echo "Xvfb did not start:" >&2
    cat "$tmp/log" >&2
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    rm -rf "$tmp"
    exit 1
fi
export DISPLAY=:$display
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$tmp
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$tmp"
exit $rc
