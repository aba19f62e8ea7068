#!/bin/bash
# The document's road with the real program on a virtual display: draw a
# segment (key V, two clicks, Enter), save it with Ctrl+S and a name typed into
# the save dialog, quit by the menu, start again and open the document from
# the File menu's recent entries: the title shows the path, and saving the
# reopened document again gives the same geometry, so the segment came back.
# A last start takes the document from the command line.
#
# Usage: document_road.sh PROGRAM (under xvfb-run). Exit 0 pass, 1 failure,
# 77 skipped (no xdotool).
set -u
program="$1"
command -v xdotool > /dev/null || { echo "skipped: xdotool is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
document="$work/route.vmw"

# Each step is stamped, so a failure on a slow machine shows where the time went.
step() { echo "$(date +%T) $*"; }

fail() {
    echo "document road: $*"
    echo "windows shown:"
    for w in $(xdotool search --onlyvisible --name '' 2> /dev/null); do
        echo "  $w '$(xdotool getwindowname "$w" 2> /dev/null)'"
    done
    # For a closer look: the screen and the work folder.
    [ -n "${DOCUMENT_ROAD_KEEP:-}" ] && import -window root "$work/screen.png" 2> /dev/null &&
        cp -r "$work" "$DOCUMENT_ROAD_KEEP"
    [ -n "${pid:-}" ] && kill "$pid" 2> /dev/null
    exit 1
}

# Waits until the main window's title holds $1.
wait_for_title() {
    for _ in $(seq 1 240); do
        case "$(xdotool getwindowname "$window" 2> /dev/null)" in
        *"$1"*) return 0 ;;
        esac
        sleep 0.5
    done
    return 1
}

# Waits until a window named $1 is shown.
wait_for_window() {
    for _ in $(seq 1 120); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}

# Pop-up menus are shown as windows without a name.
unnamed_windows() {
    for w in $(xdotool search --onlyvisible --name '' 2> /dev/null); do
        [ -z "$(xdotool getwindowname "$w" 2> /dev/null)" ] && echo "$w"
    done | wc -l
}

# Runs the command given and waits until one more pop-up menu is shown than
# before.
open_menu_with() {
    local before
    before=$(unnamed_windows)
    "$@"
    for _ in $(seq 1 60); do
        [ "$(unnamed_windows)" -gt "$before" ] && return 0
        sleep 0.5
    done
    return 1
}

# Presses $1 and waits for the pop-up menu it opens.
open_menu() { open_menu_with xdotool key "$1"; }

# Starts the program and waits until it shows its first document.
start() {
    step "start $*"
    "$program" "$@" &
    pid=$!
    window=
    for _ in $(seq 1 240); do
        window=$(xdotool search --name "Velmora NT" 2> /dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || fail "no main window"
    wait_for_title "${1:-(Nouveau)}" || fail "no document shown"
    sleep 2
    # The drawing window fills the upper part of the main window, whether
    # the main window is maximised or not.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    cx=$((X + WIDTH / 2))
    cy=$((Y + HEIGHT * 3 / 10))
}

# Quits by the "Fichier" menu's "Quitter" and waits for the program to end. A
# menu that does not show is closed and asked again.
quit() {
    step "quit"
    for _ in 1 2 3; do
        # By the mouse: a bare X server may leave the keyboard where the last
        # dialog was. "Fichier" heads the menu bar, "Quitter" ends its menu.
        open_menu_with xdotool mousemove $((X + 23)) $((Y + 9)) click 1 ||
            { step "no menu shown"; xdotool key Escape; continue; }
        sleep 0.5
        xdotool mousemove $((X + 35)) $((Y + 240)) click 1
        for _ in $(seq 1 40); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.5
        done
        kill -0 "$pid" 2> /dev/null || break
        xdotool key Escape Escape
    done
    kill -0 "$pid" 2> /dev/null && fail "the program did not quit"
    wait "$pid" || fail "the program ended with status $?"
    pid=
}

wait_for_file() {
    for _ in $(seq 1 40); do
        [ -s "$1" ] && return 0
        sleep 0.5
    done
    return 1
}

start
step "draw"
xdotool mousemove "$cx" "$cy" click 1
sleep 0.5
xdotool key v
sleep 0.5
xdotool mousemove $((cx - 80)) $((cy - 30)) click 1
sleep 0.5
xdotool mousemove $((cx + 60)) $((cy + 30)) click 1
sleep 0.5
xdotool key Return
sleep 1
step "save"
xdotool key ctrl+s
# The save dialog opens with the keyboard in its name field.
wait_for_window "Enregistrer sous" || fail "no save dialog"
sleep 0.5
xdotool type --delay 20 "$document"
xdotool key Return
wait_for_file "$document" || fail "nothing saved under $document"
wait_for_title "$document" || fail "the title does not show the saved document"
quit

# The recent entries follow "Un document..." and a separator in the
# "Ouvrir..." pop-up of the "Fichier" menu.
start
# A busy machine may open the menu late and lose a key: try again.
opened=no
for attempt in 1 2 3; do
    xdotool windowfocus "$window"
    sleep 0.5
    # A bare X server may leave the keyboard elsewhere: after Alt+F, the mouse.
    if [ "$attempt" = 1 ]; then
        open_menu alt+f || { step "no menu shown"; xdotool key Escape; continue; }
    else
        open_menu_with xdotool mousemove $((X + 23)) $((Y + 9)) click 1 ||
            { step "no menu shown"; xdotool key Escape; continue; }
    fi
    sleep 0.5
    open_menu o || { step "no pop-up shown"; xdotool key Escape Escape; continue; }
    sleep 0.5
    xdotool key Down Return
    if wait_for_title "$document"; then opened=yes; break; fi
    xdotool key Escape Escape Escape
done
[ "$opened" = yes ] || fail "the recent entry did not open the document"
# Saved again under its own name, without a dialog.
mv "$document" "$work/first.vmw"
xdotool windowfocus "$window"
sleep 0.5
xdotool key ctrl+s
wait_for_file "$document" || fail "the reopened document was not saved again"
quit

start "$document"
quit

# The geometry chunk follows the 46-byte header and the 12-byte revision:
# its tag, its length, then the Bloc (layer count, slot, layer number, node
# count, the nodes, the segment count).
int32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
[ "$(head -c 62 "$document" | tail -c 4)" = "GEOM" ] || fail "no geometry after the header"
length=$(int32 "$document" 62)
cmp -s <(head -c $((66 + length)) "$work/first.vmw") <(head -c $((66 + length)) "$document") ||
    fail "the reopened document saves another geometry"
[ "$(int32 "$document" 78)" = 2 ] || fail "the saved layer does not hold 2 nodes"
[ "$(int32 "$document" 106)" = 1 ] || fail "the saved layer does not hold 1 segment"
echo "document road: passed"
