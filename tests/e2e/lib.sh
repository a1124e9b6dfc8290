# Helpers shared by the end-to-end scripts (sourced, not run): the virtual display, the program's
# environment, waiting for windows and for the program's end, clicks, message boxes and pop-up menus,
# and the Jet signature of rj.fdb.
#
# The scripts keep the running program's process id in $pid and the main window's id in $main. Every
# wait polls for what it waits for and gives up only after a generous limit (E2E_WAIT seconds, 20 by
# default), so a busy machine makes a run slower, not a failure.

# Runs the calling script again on a virtual display of its own (scripts/with-display.sh) unless it
# already runs there.
e2e_enter_display() {
  if [ -z "${E2E_INSIDE_X:-}" ]; then
    export E2E_INSIDE_X=1
    exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/with-display.sh" "$0" "$@"
  fi
}

# e2e_same_day SECONDS: a run that checks dates against today must not cross midnight (the program's
# today would move under it); when fewer than SECONDS are left of the day, waits for the next one.
e2e_same_day() {
  local left=$(( $(date -d 'tomorrow 00:00' +%s) - $(date +%s) ))
  if [ "$left" -lt "$1" ]; then
    echo "waiting ${left}s for midnight: the run compares dates with today" >&2
    sleep $((left + 2))
  fi
}

# The environment the program runs with on the virtual display.
e2e_program_env() {
  export QTWEBENGINE_DISABLE_SANDBOX=1
  export QT_QPA_PLATFORM=xcb
  # The X server here has no GPU and the windows draw nothing through OpenGL: without GL integration Qt
  # does not load Mesa's software driver, whose buffers, left behind when the driver is unloaded at exit,
  # the sanitizer build would report as leaks of the program.
  export QT_XCB_GL_INTEGRATION=${QT_XCB_GL_INTEGRATION:-none}
}

E2E_WAIT=${E2E_WAIT:-20}
MAIN_TITLE='^岚笺日记本 v2012 0225原版$'
LOGIN_TITLE='^日记登录窗口$'

# E2E_SCREENSHOT=FILE keeps a picture of the screen at a failure.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${E2E_SCREENSHOT:-}" ] && import -window root "$E2E_SCREENSHOT" 2>/dev/null
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds; false when time is up.
wait_for() {
  local limit=$(($1 * 10)) i
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for a visible window whose title matches; prints its id. Fails early when the program ended.
wait_window() {
  local i id limit=$((${2:-$E2E_WAIT} * 10))
  for ((i = 0; i < limit; i++)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits until no visible window has the title.
wait_gone() {
  local i limit=$((${2:-$E2E_WAIT} * 10))
  for ((i = 0; i < limit; i++)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Waits for the program to end; sets status to its exit status.
wait_exit() {
  local i limit=$((${1:-$E2E_WAIT} * 10))
  for ((i = 0; i < limit; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}

# Gives a window the keyboard (with a window manager it is raised and activated too).
focus_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
}

# Clicks at a place of a window (its own coordinates): the pointer rests there first, so that the
# widget under it knows it is hovered before the button goes down.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.1
  xdotool click 1
}
# Clicks at a place of the main window.
click() { click_at "$main" "$1" "$2"; sleep 0.3; }

# answer TITLE WHAT KEY: the message box that must come now gets the key (Return: its default button).
answer() {
  local box
  box=$(wait_window "$1") || fail "no message box '$1' after $2"
  focus_window "$box"
  xdotool key "$3"
  wait_gone "$1" || fail "the message box '$1' after $2 stayed"
  sleep 0.3
}

# The program's visible windows that are not in the list given (ids separated by blanks): the pop-up
# menus, drop-down lists and calendars that have opened since the list was taken.
new_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    case " $1 " in *" $w "*) ;; *) echo "$w" ;; esac
  done
}
# Runs a command that opens a pop-up (a click), then waits until the pop-up shows; its id into $popup.
open_popup() {
  local before
  before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tr '\n' ' ')
  "$@"
  popup=""
  for _ in $(seq 1 $((E2E_WAIT * 10))); do
    popup=$(new_windows "$before" | head -1)
    [ -n "$popup" ] && return 0
    sleep 0.1
  done
  return 1
}
popup_gone() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$popup"; }

# Chooses item n (1-based, separators not counted) of the pop-up menu that the command opens (no item is
# active yet: the first Down makes the first item active).
choose() {
  local n=$1 keys=() i
  shift
  open_popup "$@" || fail "no menu opened for item $n"
  for ((i = 0; i < n; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  wait_for "$E2E_WAIT" popup_gone || fail "the menu stayed open after item $n"
  sleep 0.2
}
# Chooses item n (1-based) of the drop-down list that the command opens (its current item is active).
choose_listed() {
  local n=$1 keys=(Home) i
  shift
  open_popup "$@" || fail "no list opened for item $n"
  for ((i = 1; i < n; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  wait_for "$E2E_WAIT" popup_gone || fail "the list stayed open after item $n"
  sleep 0.2
}

# Starts the program of the folder and logs in with the password; sets pid, login and main.
start_and_log_in() {
  "$folder/diary" & pid=$!
  login=$(wait_window "$LOGIN_TITLE") || fail "no login window"
  focus_window "$login"
  xdotool mousemove --window "$login" 150 102 click 1   # the password box
  xdotool type --delay 50 "$1"
  xdotool key Return
  main=$(wait_window "$MAIN_TITLE") || fail "no main window after the login with '$1'"
  focus_window "$main"
}

# The clipboard, through xclip.
clip_set() { printf '%s' "$1" | xclip -selection clipboard -i; }
clip_get() { xclip -o -selection clipboard 2>/dev/null; }
clip_is() { [ "$(clip_get)" = "$1" ]; }
clip_changed() { [ "$(clip_get)" != "$1" ]; }
# Types text into a line box (the focused one) through the clipboard: xdotool types characters the
# keyboard map lacks by remapping a key on the fly, which the X server may drop under load. xclip owns
# the clipboard (it says so when it waits for requests) and serves the text once; its end tells that
# the box has taken the text, so that nothing changes the clipboard before.
paste_text() {
  local server log
  log=$(mktemp /tmp/diary-e2e-xclip-XXXXXX)
  printf '%s' "$1" | xclip -selection clipboard -i -quiet -verbose -l 1 >"$log" 2>&1 &
  server=$!
  wait_for "$E2E_WAIT" grep -q 'Waiting for' "$log" || fail "xclip does not take the clipboard for '$1'"
  rm -f "$log"
  xdotool key ctrl+v
  wait_for "$E2E_WAIT" eval '! kill -0 "$server" 2>/dev/null' || fail "the box did not take '$1' from the clipboard"
  wait "$server" 2>/dev/null
}

# The Jet signature: the first 16 bytes of rj.fdb while the program runs; masked at the end of a run.
signature_hex="00 01 00 00 53 74 61 6e 64 61 72 64 20 4a 65 74"
head16() { head -c16 "$1" | od -An -tx1 | tr -s ' ' | sed 's/^ //; s/ $//'; }
# signed_copy FILE COPY: a copy of a diary file with the Jet signature written back over its first bytes.
signed_copy() {
  cp "$1" "$2" || return 1
  printf '\x00\x01\x00\x00Standard Jet' | dd of="$2" bs=1 count=16 conv=notrunc status=none
}
