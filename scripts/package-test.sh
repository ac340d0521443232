#!/usr/bin/env bash
# Builds the Debian package in a brand-new Debian 12 system with the README's own commands
# (scripts/run.sh, then the package command), checks it with lintian, desktop-file-validate and
# appstreamcli, then installs it into another brand-new Debian 12 system and checks the installed
# booth there: the command and its version, the GStreamer elements of every kind of camera, the booth started from another folder under Xvfb (it shows, it loads its borders
# from the program folder, a border step loads the next border), and the menu entry's Exec and Path
# (the booth runs in the program folder and the help button opens help.chm).
#
# usage (as root):
#   scripts/package-test.sh               build, check, and test in new systems made by fresh-check
#                                          (found on PATH, or named by FRESH_CHECK)
#   scripts/package-test.sh --build        the build inside the first new system
#   scripts/package-test.sh --inside DEB   the test inside the new system: install DEB and check it
#   scripts/package-test.sh --under-x      the checks that need the X server (run by --inside)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf 'package-test: %s\n' "$*"; }
fail() {
    printf 'package-test: FAILED: %s\n' "$*" >&2
    exit 1
}

# Waits until the command succeeds, checking every 0.1 s, at most about `cap` seconds.
wait_for() {
    local cap=$1 what=$2
    shift 2
    local i
    for ((i = 0; i < cap * 10; i++)); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "$what (waited ${cap} s)"
}

apt_install() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# --- on the build machine -------------------------------------------------------------------------

# fresh-check copies the folder "shared" beside the repository into the new system, beside its
# clone: a clone of our own with such a folder brings this script's arguments over.
fresh_check() {
    local fresh=${FRESH_CHECK:-$(command -v fresh-check || true)}
    [[ -n $fresh ]] || fail "fresh-check not found: put it on PATH or name it in FRESH_CHECK"
    (cd "$work/project" && "$fresh" "$@")
}

build_and_check() {
    work=$(mktemp -d)
    kept=
    trap 'rm -rf "$work"; [[ -n $kept ]] && rm -rf "$kept"' EXIT
    git clone -q "$top" "$work/project"
    mkdir "$work/shared"

    # 1. The package made in a brand-new system by the README's own commands.
    say "building the package in a new Debian 12 system, as the README says"
    fresh_check --keep bash scripts/package-test.sh --build 2>&1 | tee "$work/build.log"
    kept=$(sed -n 's/^fresh-check: chroot kept at //p' "$work/build.log" | tail -n1)
    [[ -n $kept ]] || fail "fresh-check kept no system to take the package from"
    local deb
    deb=$(ls "$kept"/work/project/build/dev/framebooth_*_amd64.deb)
    cp "$deb" "$work/shared/"
    rm -rf "$kept"
    kept=

    # 2. Installed and driven in another brand-new system, which has none of the build's packages.
    fresh_check bash scripts/package-test.sh --inside "../shared/$(basename "$deb")"
}

# --- in the new system that builds ------------------------------------------------------------------

build_as_the_readme_says() {
    cd "$top"
    if command -v file >/dev/null; then
        say "note: file(1) is already installed here"
    else
        say "the new system has no file(1)"
    fi
    # "Build and start the booth". There is no display here: the booth is built, then says so.
    local rc=0 out
    out=$(scripts/run.sh 2>&1) || rc=$?
    printf '%s\n' "$out" | tail -n 3
    grep -q 'needs an X11 display' <<<"$out" || fail "scripts/run.sh did not build the booth (status $rc)"
    # The package command of the README, word for word.
    cmake --build --preset dev && (cd build/dev && cpack -G DEB) || fail "the README's package command fails"
    local deb
    deb=$(ls "$top"/build/dev/framebooth_*_amd64.deb)
    say "package: $(basename "$deb"), $(stat -c %s "$deb") bytes," \
        "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
    say "Depends: $(dpkg-deb -f "$deb" Depends)"
    # The checkers come after the package: lintian brings file(1) with it.
    apt_install lintian desktop-file-utils appstream

    local unpacked
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    say "desktop-file-validate:"
    desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop-file-validate"
    say "appstreamcli validate:"
    appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
    rm -rf "$unpacked"
    say "lintian:"
    local report
    report=$(lintian --allow-root --display-info "$deb" 2>&1) || true
    printf '%s\n' "$report"
    if grep -q '^E: ' <<<"$report"; then fail "lintian reports errors"; fi
}

# --- inside the new system ------------------------------------------------------------------------

inside() {
    local deb
    deb=$(realpath "$1")
    # Recommends stay out: what the booth needs must be in Depends.
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null \
        || fail "the package does not install"
    say "installed $(dpkg-query -W -f='${Package} ${Version}' framebooth)"
    # Tools of the test only, installed after the package so that they cannot stand in for its Depends.
    apt_install xvfb xauth xdotool x11-utils strace binutils procps

    local want got
    want="framebooth $(dpkg-query -W -f='${Version}' framebooth)"
    got=$(cd / && framebooth --version)
    [[ $got == "$want" ]] || fail "framebooth --version prints '$got', not '$want'"
    say "framebooth --version: $got"
    [[ $(readlink -f "$(command -v framebooth)") == /usr/lib/framebooth/framebooth ]] \
        || fail "the framebooth command does not lead to the program folder"
    [[ -f /usr/share/man/man1/framebooth.1.gz ]] || fail "no manual page"
    if file_has_symbols /usr/lib/framebooth/framebooth; then fail "the installed executable is not stripped"; fi
    # Raw and MJPEG cameras (v4l2src, jpegdec), H.264-only ones (avdec_h264), the conversions and the cues.
    local plugin
    for plugin in video4linux2 jpeg libav videoconvertscale videorate wavparse autodetect app; do
        compgen -G "/usr/lib/*/gstreamer-1.0/libgst$plugin.so" >/dev/null \
            || fail "the GStreamer plugin $plugin is not installed with the package"
    done
    say "GStreamer plugins for raw, MJPEG and H.264 cameras are installed"

    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$top/scripts/package-test.sh" --under-x
}

file_has_symbols() {
    # A stripped executable has no .symtab section.
    LC_ALL=C readelf -S "$1" 2>/dev/null | grep -q '\.symtab'
}

booth_pid=
trace=
start_booth() { # folder, command...
    local folder=$1
    shift
    trace=$(mktemp)
    (cd "$folder" && exec strace -f -qq -e trace=openat -e status=successful -o "$trace" "$@") \
        >"$trace.out" 2>&1 &
    booth_pid=$!
    wait_for 30 "the booth window does not show" booth_window
    wid=$(booth_window)
}

booth_window() {
    local id
    id=$(xdotool search --onlyvisible --name '^Framebooth$' 2>/dev/null | head -n1)
    [[ -n $id ]] && echo "$id"
}

# The booth's own process, below strace.
booth_process() { pgrep -P "$booth_pid" -x framebooth || true; }

# strace writes the folder name 花边 as escaped bytes: a border is matched by its number.
opened() { grep -q "\"/usr/lib/framebooth/[^/\"]*/$1\.bmp\"" "$trace"; }

click() { # client x, y of the booth window
    xdotool mousemove $((242 + $1)) $((206 + $2)) click 1
}

stop_booth() {
    # The red power button closes the booth.
    click 534 370
    local i
    for ((i = 0; i < 300; i++)); do
        kill -0 "$booth_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$booth_pid" 2>/dev/null; then
        kill "$booth_pid"
        fail "the close button does not end the booth"
    fi
    wait "$booth_pid" || true
}

under_x() {
    local elsewhere stub
    elsewhere=$(mktemp -d)
    # xdg-open replaced by a stub that records what the help button asks to open.
    stub=$(mktemp -d)
    cat >"$stub/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$stub/opened"
EOF
    chmod +x "$stub/xdg-open"
    export PATH="$stub:$PATH"

    # 1. From another folder, through the command on PATH.
    start_booth "$elsewhere" framebooth
    local geometry
    geometry=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width/{w=$NF} /Height/{h=$NF} END{print w "x" h "+" x "+" y}')
    [[ $geometry == 613x446+242+206 ]] || fail "the booth window stands at $geometry"
    say "started from $elsewhere: the booth shows at $geometry"
    wait_for 10 "the first border is not read from the program folder" opened 176
    # The left arrow: the booth starts on the last border, 176, and steps back to 175.
    click 60 268
    wait_for 10 "a border step does not load the next border" opened 175
    say "a border step loads /usr/lib/framebooth/花边/175.bmp"
    if grep -q 'Cannot open file\|is not valid' "$trace.out"; then fail "the booth reported an error"; fi
    stop_booth

    # 2. As the menu starts it: the entry's Exec in the entry's Path.
    local entry exec_line path_line
    entry=$(ls /usr/share/applications/*.desktop)
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    path_line=$(sed -n 's/^Path=//p' "$entry")
    [[ $path_line == /usr/lib/framebooth ]] || fail "the menu entry starts in '$path_line'"
    # shellcheck disable=SC2086 # Exec is a command line
    start_booth "$path_line" $exec_line
    local cwd
    cwd=$(readlink "/proc/$(booth_process)/cwd")
    [[ $cwd == /usr/lib/framebooth ]] || fail "started from the menu entry, the booth runs in $cwd"
    say "started as the menu entry says, the booth runs in $cwd"
    # The help button.
    click 351 220
    wait_for 10 "the help button opens nothing" test -s "$stub/opened"
    grep -q '/usr/lib/framebooth/help.chm' "$stub/opened" || fail "the help button opens $(cat "$stub/opened")"
    say "the help button opens $(cat "$stub/opened")"
    stop_booth
    say "all checks passed"
}

case ${1:-} in
--build) build_as_the_readme_says ;;
--inside) inside "$2" ;;
--under-x) under_x ;;
"") build_and_check ;;
*)
    echo "usage: $0 [--build | --inside DEB | --under-x]" >&2
    exit 2
    ;;
esac
