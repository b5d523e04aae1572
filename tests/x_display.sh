#!/usr/bin/env bash
# A private X display for the window tests that need a real window manager (stacking, frames,
# placement, activation), as CTest's fixture runs it:
#   x_display.sh start <folder>        Xvfb on a free display number with openbox on it; the
#                                      display's name goes to <folder>/display
#   x_display.sh run <folder> cmd...   runs cmd on that display (the xcb platform), the window
#                                      manager's process id in QUELLSIM_X_WINDOW_MANAGER_PID
#   x_display.sh stop <folder>         ends both
# The server and the window manager are left behind by `start`, detached from its output (CTest
# waits for every holder of a test's output to let go), and go by themselves once the process
# that started them (CTest) is gone, so that an interrupted run leaves no server behind.
# Every wait is bounded.
set -uo pipefail

command=${1:-}
folder=${2:-}
[ -n "$command" ] && [ -n "$folder" ] || {
  echo "usage: $0 start|stop|run <folder> [command...]" >&2
  exit 2
}
screen=${QUELLSIM_X_SCREEN:-1024x768x24}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; ++i)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Whether process $1 runs (a process that ended but was not yet reaped counts as gone: the
# machine's first process may not reap what is handed to it).
alive() {
  local state
  [ -r "/proc/$1/stat" ] || return 1
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

stop() {
  local pid
  for name in watchdog openbox xvfb; do
    [ -f "$folder/$name.pid" ] || continue
    pid=$(cat "$folder/$name.pid")
    # Each was started as the leader of a group of its own: the watchdog's sleep goes with it.
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null
    for ((i = 0; i < 50; ++i)); do
      alive "$pid" || break
      sleep 0.1
    done
    alive "$pid" && kill -9 "$pid" 2>/dev/null
    rm -f "$folder/$name.pid"
  done
  rm -f "$folder/display"
}

case $command in
start)
  for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || {
      echo "$tool is missing: bash scripts/install-deps.sh installs it" >&2
      exit 1
    }
  done
  mkdir -p "$folder"
  # What an earlier run that was cut short left behind.
  stop
  # openbox with its own default settings, whatever the user running the tests has configured:
  # the tests know its frames.
  mkdir -p "$folder/config" "$folder/cache"
  rm -f "$folder/display.number"
  # Xvfb takes the first display number no other server holds and writes it once it listens.
  setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$folder/display.number" </dev/null >"$folder/xvfb.log" 2>&1 &
  echo $! >"$folder/xvfb.pid"
  if ! wait_for 300 grep -q '[0-9]' "$folder/display.number"; then
    echo "Xvfb did not start:" >&2
    cat "$folder/xvfb.log" >&2
    stop
    exit 1
  fi
  display=:$(tr -dc '0-9' <"$folder/display.number")
  DISPLAY=$display XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
    setsid openbox --sm-disable </dev/null >"$folder/openbox.log" 2>&1 &
  echo $! >"$folder/openbox.pid"
  # openbox names itself on the root window once it manages the screen.
  if ! wait_for 300 bash -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
    echo "openbox did not start on $display:" >&2
    cat "$folder/openbox.log" >&2
    stop
    exit 1
  fi
  # Both go with the process that started them.
  owner=$PPID
  setsid bash -c "$(declare -f alive)
                  while alive $owner && alive $(cat "$folder/xvfb.pid"); do sleep 2; done
                  kill $(cat "$folder/openbox.pid") $(cat "$folder/xvfb.pid") 2>/dev/null" \
    </dev/null >/dev/null 2>&1 &
  echo $! >"$folder/watchdog.pid"
  echo "$display" >"$folder/display"
  echo "X display $display ($screen) with openbox"
  ;;
run)
  shift 2
  [ -f "$folder/display" ] || {
    echo "no X display: the fixture that starts it did not run or failed" >&2
    exit 1
  }
  DISPLAY=$(cat "$folder/display")
  export DISPLAY
  # The window manager, for the tests that hold it up to see a window framed late; one that such
  # a test left held up (it died meanwhile) goes on first.
  QUELLSIM_X_WINDOW_MANAGER_PID=$(cat "$folder/openbox.pid")
  export QUELLSIM_X_WINDOW_MANAGER_PID
  kill -CONT "$QUELLSIM_X_WINDOW_MANAGER_PID" 2>/dev/null
  export QT_QPA_PLATFORM=xcb
  # Under LeakSanitizer: what the X platform's libraries keep until the process ends is theirs.
  export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/x_display_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # The toolkit wants a private runtime folder; root's session may have none.
  export XDG_RUNTIME_DIR=$folder/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  exec "$@"
  ;;
stop)
  stop
  ;;
*)
  echo "unknown command $command" >&2
  exit 2
  ;;
esac
