#!/usr/bin/env bash
# Runs the booth as the only program on an X server, with no desktop and no window manager, for a
# PC that is nothing but a photo booth. The booth is started again whenever it crashes or is killed;
# its power button closes it with status 0, and that ends the kiosk (and the X server it started).
#
#   scripts/kiosk.sh [--fill] [--no-pointer] [--keep-shots FOLDER] [PROGRAM]
#
#   --fill        run the booth at the largest scale (QT_SCALE_FACTOR, fractional too) at which its
#                 whole window set (754 x 576 at scale 1, the photo sheet panel included) fits the
#                 screen, measured before each start; the shots stay 240 x 180
#   --no-pointer  hide the mouse pointer (for a booth worked by keys or a big button wired as a key);
#                 applies to the X server this script starts
#   --keep-shots FOLDER
#                 passed on to the booth: every shot is also saved into FOLDER as a PNG
#   PROGRAM       the booth's executable; by default the installed one beside this script, else the
#                 build in build/dev/program
#
# Environment:
#   FRAMEBOOTH_KIOSK_DISPLAY  use this running X display (for example ":0") instead of starting one
#   FRAMEBOOTH_KIOSK_SERVER   the X server to start (default "Xorg -nolisten tcp -noreset", on the
#                             virtual terminal of the login session when there is one; -noreset is
#                             added where it lacks it); the server picks a free display and the
#                             script prints it as "kiosk: display :N"
#
# The booth's exit status decides what comes next: 0 (its power button) ends the kiosk; 3 (another
# booth already runs on the display and was brought to the front) ends it with that message; 2 (a
# bad option) gives up at once; 1 (it could not start) is a failed try; any other status or a
# signal is a crash, and the booth is started again.
#
# Giving up: before each start the kiosk asks the display to answer (xdpyinfo, from x11-utils, for
# at most 10 s). A try fails when the display does not answer, when the booth exits with status 1,
# or when it crashes within 30 s of its start. After a failed try the kiosk waits before the next
# one, twice as long after each further failure in a row: 2, 4, 8, 16 s. The 5th failed try in a
# row ends the kiosk, with status 1 if that try found the display silent, else 4. A booth that ran
# for 30 s or more starts the count anew, and one that then crashed is started again at once. An X
# server of the kiosk's own that has gone ends the kiosk at once.
#
# Exit status:
#   0    the booth was closed by its power button
#   1    the display does not answer (5 failed tries in a row), or the kiosk's own X server did not
#        start or has gone
#   2    a bad option, no booth program, or no xdpyinfo
#   3    another booth already runs on the display (the booth brought that one to the front)
#   4    the booth does not start: 5 failed tries in a row, or it refused its command line (status 2)
#   129, 130, 143  ended by SIGHUP, SIGINT or SIGTERM
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pointer=shown
fill=
program=
booth_options=()
while (($#)); do
    case $1 in
    --fill) fill=yes ;;
    --no-pointer) pointer=hidden ;;
    --keep-shots)
        if (($# < 2)); then
            echo "kiosk: --keep-shots needs a folder" >&2
            exit 2
        fi
        # The booth runs in its program folder: a relative folder is taken from here.
        folder=$2
        [[ $folder == /* ]] || folder=$PWD/$folder
        booth_options+=(--keep-shots "$folder")
        shift
        ;;
    -h | --help)
        sed -n '2,/^set -u/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "kiosk: unknown option $1" >&2
        exit 2
        ;;
    *) program=$1 ;;
    esac
    shift
done

if [[ -z $program ]]; then
    for candidate in "$here/framebooth" "$here/../lib/framebooth/framebooth" "$here/../build/dev/program/framebooth"; do
        if [[ -x $candidate ]]; then
            program=$candidate
            break
        fi
    done
fi
if [[ -z $program || ! -x $program ]]; then
    echo "kiosk: no booth program found (give its path)" >&2
    exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
if ! command -v xdpyinfo >/dev/null; then
    echo "kiosk: xdpyinfo not found (install x11-utils)" >&2
    exit 2
fi

tries=5       # failed tries in a row that end the kiosk
first_wait=2  # seconds before the try after the first failure; doubles with each further one
settled=30    # seconds after which a running booth counts as started

tmp=$(mktemp -d)
server_pid=
booth_pid=
helper_pid=

stop() {
    [[ -n $helper_pid ]] && kill "$helper_pid" 2>/dev/null && wait "$helper_pid" 2>/dev/null
    [[ -n $booth_pid ]] && kill "$booth_pid" 2>/dev/null && wait "$booth_pid" 2>/dev/null
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap 'stop; exit 143' TERM
trap 'stop; exit 130' INT
trap 'stop; exit 129' HUP

# Runs a command in the background and waits for it, so that a signal to the kiosk is handled at
# once rather than when the command ends.
waitable() {
    "$@" &
    helper_pid=$!
    wait "$helper_pid"
    local status=$?
    helper_pid=
    return $status
}

if [[ -n ${FRAMEBOOTH_KIOSK_DISPLAY:-} ]]; then
    display=$FRAMEBOOTH_KIOSK_DISPLAY
else
    read -r -a server <<<"${FRAMEBOOTH_KIOSK_SERVER:-Xorg -nolisten tcp -noreset}"
    # Under a login session on a virtual terminal (the systemd unit), Xorg takes that terminal.
    if [[ ${server[0]##*/} == Xorg && -n ${XDG_VTNR:-} ]]; then
        server+=("vt$XDG_VTNR" -keeptty)
    fi
    [[ $pointer == hidden ]] && server+=(-nocursor)
    # Without -noreset the server starts over each time its last client goes: after every answer
    # to the probe below, and after every booth, while the next one may be connecting.
    [[ " ${server[*]} " == *" -noreset "* ]] || server+=(-noreset)
    "${server[@]}" -displayfd 3 3>"$tmp/display" 2>"$tmp/server.log" &
    server_pid=$!
    for _ in $(seq 200); do
        [[ -s $tmp/display ]] && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [[ ! -s $tmp/display ]]; then
        echo "kiosk: the X server did not start:" >&2
        cat "$tmp/server.log" >&2
        stop
        exit 1
    fi
    display=:$(head -n 1 "$tmp/display")
fi
echo "kiosk: display $display"
[[ -n $server_pid ]] && echo "kiosk: X server pid $server_pid"

export DISPLAY=$display QT_QPA_PLATFORM=xcb
# The booth finds help.chm in the current directory: run it from its program folder.
cd "$(dirname "$program")" || exit 1

# The largest scale at which a set of 754 x 576 fits the screen the display information (xdpyinfo's
# output) gives, in thousandths rounded down so that the set never comes out a pixel too large.
fill_scale() {
    awk '$1 == "dimensions:" {
        split($2, size, "x")
        scale = size[1] / 754
        if (size[2] / 576 < scale) scale = size[2] / 576
        printf "%.3f\n", int(scale * 1000 + 1e-9) / 1000
        exit
    }' "$1"
}

failures=0
# Counts a failed try: ends the kiosk with status $2 at the last one, else waits before the next.
failed() {
    failures=$((failures + 1))
    if ((failures >= tries)); then
        echo "kiosk: $1; giving up after $failures failed tries in a row" >&2
        stop
        exit "$2"
    fi
    local delay=$((first_wait << (failures - 1)))
    echo "kiosk: $1, trying again in $delay s"
    waitable sleep "$delay"
}

# Ends the kiosk if its own X server has gone: that one does not come back.
end_without_server() {
    if [[ -n $server_pid ]] && ! kill -0 "$server_pid" 2>/dev/null; then
        echo "kiosk: the X server has gone" >&2
        stop
        exit 1
    fi
}

while :; do
    end_without_server
    if ! waitable timeout 10 xdpyinfo -display "$display" >"$tmp/xdpyinfo" 2>/dev/null; then
        end_without_server
        failed "display $display does not answer" 1
        continue
    fi
    if [[ -n $fill ]]; then
        scale=$(fill_scale "$tmp/xdpyinfo")
        if [[ -n $scale ]]; then
            # The one factor in effect: none from the screen's resolution or per screen on top of it.
            unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
            export QT_SCALE_FACTOR=$scale QT_ENABLE_HIGHDPI_SCALING=0
            echo "kiosk: scale $scale"
        fi
    fi
    started=$SECONDS
    "$program" "${booth_options[@]}" &
    booth_pid=$!
    echo "kiosk: booth started, pid $booth_pid"
    wait "$booth_pid"
    status=$?
    booth_pid=
    ((SECONDS - started >= settled)) && failures=0
    case $status in
    0)
        echo "kiosk: the booth was closed by its power button"
        stop
        exit 0
        ;;
    3)
        echo "kiosk: another booth already runs on display $display" >&2
        stop
        exit 3
        ;;
    2)
        echo "kiosk: the booth refused its command line (status 2); giving up" >&2
        stop
        exit 4
        ;;
    1) failed "the booth ended with status 1" 4 ;;
    *)
        if ((SECONDS - started < settled)); then
            failed "the booth ended with status $status soon after its start" 4
        else
            echo "kiosk: the booth ended with status $status, starting it again"
        fi
        ;;
    esac
done
