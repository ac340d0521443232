#!/usr/bin/env bash
# Runs the booth as the only program on an X server, with no desktop and no window manager, for a
# PC that is nothing but a photo booth. The booth is started again whenever it ends other than by
# its power button: the power button closes the booth, which then exits with status 0, and that
# ends the kiosk (and the X server it started). A crash, a kill or any other exit status brings the
# booth back.
#
#   scripts/kiosk.sh [--no-pointer] [--keep-shots FOLDER] [PROGRAM]
#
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
#                             virtual terminal of the login session when there is one); the server
#                             picks a free display and the script prints it as "kiosk: display :N"
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pointer=shown
program=
booth_options=()
while (($#)); do
    case $1 in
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

tmp=$(mktemp -d)
server_pid=
booth_pid=

stop() {
    [[ -n $booth_pid ]] && kill "$booth_pid" 2>/dev/null && wait "$booth_pid" 2>/dev/null
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap 'stop; exit 143' TERM
trap 'stop; exit 130' INT
trap 'stop; exit 129' HUP

if [[ -n ${FRAMEBOOTH_KIOSK_DISPLAY:-} ]]; then
    display=$FRAMEBOOTH_KIOSK_DISPLAY
else
    read -r -a server <<<"${FRAMEBOOTH_KIOSK_SERVER:-Xorg -nolisten tcp -noreset}"
    # Under a login session on a virtual terminal (the systemd unit), Xorg takes that terminal.
    if [[ ${server[0]##*/} == Xorg && -n ${XDG_VTNR:-} ]]; then
        server+=("vt$XDG_VTNR" -keeptty)
    fi
    [[ $pointer == hidden ]] && server+=(-nocursor)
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

while :; do
    started=$SECONDS
    "$program" "${booth_options[@]}" &
    booth_pid=$!
    echo "kiosk: booth started, pid $booth_pid"
    wait "$booth_pid"
    status=$?
    booth_pid=
    if ((status == 0)); then
        echo "kiosk: the booth was closed by its power button"
        stop
        exit 0
    fi
    echo "kiosk: the booth ended with status $status, starting it again"
    if [[ -n $server_pid ]] && ! kill -0 "$server_pid" 2>/dev/null; then
        echo "kiosk: the X server has gone" >&2
        stop
        exit 1
    fi
    # A booth that cannot start at all is retried calmly rather than in a tight loop.
    ((SECONDS - started < 5)) && sleep 2
done
