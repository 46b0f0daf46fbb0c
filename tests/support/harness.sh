# The one way the tests' runners start their servers, wait for them and stop
# them; sourced by bash scripts under tests/ (set -euo pipefail), never run.
#
#   harness_init NAME [DIR]   NAME prefixes what is said on stderr; DIR is
#                             the run's folder (made, mode 700, and removed
#                             at exit unless given). Stops what is tracked
#                             however the script ends. The waits and
#                             harness_window need none (for a script with
#                             an exit trap of its own): they then speak as
#                             the script's name.
#   harness_track PID NAME    stop PID (-PGID: its whole group) at exit,
#                             the last tracked first
#   harness_fresh_home        HOME, XDG_RUNTIME_DIR and the XDG folders new
#                             under the run's folder, exported: programs
#                             start with their default settings
#   harness_wait_for [--while PID] SECONDS WHAT COMMAND...
#                             polls COMMAND every 20 ms until it succeeds;
#                             past the deadline says so (and the tail of
#                             $HARNESS_LOG) and fails; with --while, fails
#                             as soon as PID (what was to bring WHAT) has
#                             ended, its status in HARNESS_STATUS
#   harness_start_xvfb [ARG...]  (its screen $HARNESS_SCREEN, else 1024x768x24)
#                             a private Xvfb on a display it picks itself
#                             (-displayfd), so runs in parallel never meet;
#                             exports DISPLAY
#   harness_stop PID NAME     asks, and kills 5 s later, said on stderr;
#                             with RAVOLT_HANG_STACKS=1 the threads' stacks
#                             are printed first (gdb)
#   harness_window TITLE      prints the id of a mapped X window whose title
#                             matches TITLE (a regular expression); fails
#                             where there is none
#   harness_still_runs PID NAME
#                             after a run: says on stderr if NAME (a server)
#                             ended during it, with the tail of $HARNESS_LOG
#   harness_run_guarded COMMAND...
#                             runs a client, its status in HARNESS_STATUS,
#                             with the guard against a Qt Test program that
#                             hangs at exit (below)
#
# Waits are deadlines on the clock, not counts of polls: a loaded machine
# gets the same time as an idle one.

HARNESS_NAME=${HARNESS_NAME:-$(basename "$0")}
HARNESS_LOG=${HARNESS_LOG:-}

harness_init() {
  HARNESS_NAME=$1
  HARNESS_DIR=${2:-}
  HARNESS_LOG=
  _harness_own_dir=0
  if [[ -z $HARNESS_DIR ]]; then
    HARNESS_DIR=$(mktemp -d)
    chmod 700 "$HARNESS_DIR"
    _harness_own_dir=1
  fi
  _harness_pids=() _harness_names=() _harness_groups=() _harness_client=
  trap _harness_cleanup EXIT
  trap 'exit 130' INT TERM
}

harness_say() { echo "$HARNESS_NAME: $*" >&2; }

harness_track() {
  _harness_pids+=("$1")
  _harness_names+=("$2")
}

harness_fresh_home() {
  export HOME=$HARNESS_DIR/home XDG_RUNTIME_DIR=$HARNESS_DIR/run
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}

# Microseconds on the clock, whatever the locale's decimal separator.
_harness_now() { echo "${EPOCHREALTIME//[!0-9]/}"; }

_harness_log_tail() { [[ -z $HARNESS_LOG || ! -f $HARNESS_LOG ]] || tail -n 20 "$HARNESS_LOG" >&2; }

harness_wait_for() {
  local watched=
  if [[ $1 == --while ]]; then
    watched=$2
    shift 2
  fi
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(_harness_now) + seconds * 1000000))
  until "$@" >/dev/null 2>&1; do
    if [[ -n $watched ]] && ! kill -0 "$watched" 2>/dev/null; then
      HARNESS_STATUS=0
      wait "$watched" 2>/dev/null || HARNESS_STATUS=$?
      harness_say "no $what: what was to bring it ended, status $HARNESS_STATUS"
      _harness_log_tail
      return 1
    fi
    if (($(_harness_now) > deadline)); then
      harness_say "no $what after $seconds s"
      _harness_log_tail
      return 1
    fi
    sleep 0.02
  done
}

harness_window() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [[ -n $id ]] && echo "$id"
}

harness_still_runs() {
  kill -0 "$1" 2>/dev/null && return 0
  harness_say "$2 ended during the run"
  _harness_log_tail
}

_harness_stacks() {
  [[ -n ${RAVOLT_HANG_STACKS:-} ]] && command -v gdb >/dev/null || return 0
  gdb -p "$1" -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)' >&2 || true
}

harness_stop() {
  local pid=$1 name=$2 deadline
  kill -- "$pid" 2>/dev/null || { wait "${pid#-}" 2>/dev/null || true; return 0; }
  deadline=$(($(_harness_now) + 5000000))
  while (($(_harness_now) <= deadline)); do
    kill -0 -- "$pid" 2>/dev/null || { wait "${pid#-}" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  harness_say "$name did not end 5 s after it was asked to; killed"
  _harness_stacks "${pid#-}"
  kill -KILL -- "$pid" 2>/dev/null || true
  wait "${pid#-}" 2>/dev/null || true
}

_harness_cleanup() {
  local rc=$? i
  [[ -n $_harness_client ]] && harness_stop "-$_harness_client" client
  for ((i = ${#_harness_pids[@]} - 1; i >= 0; i--)); do
    harness_stop "${_harness_pids[i]}" "${_harness_names[i]}"
  done
  # What a client started and left running would hold the output that
  # CTest reads, which then waits for its end until the test's timeout.
  for i in "${_harness_groups[@]}"; do
    harness_stop "-$i" "what the client left running"
  done
  ((_harness_own_dir)) && rm -rf "$HARNESS_DIR"
  exit "$rc"
}

_harness_display_said() { [[ $(wc -l <"$HARNESS_DIR/display") -ge 1 ]]; }

# Xvfb writes the display's number, then the line feed, once it accepts
# connections.
harness_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${HARNESS_SCREEN:-1024x768x24}" -nolisten tcp "$@" 3>"$HARNESS_DIR/display" \
    >"$HARNESS_DIR/xvfb.log" 2>&1 &
  harness_track $! Xvfb
  HARNESS_LOG=$HARNESS_DIR/xvfb.log harness_wait_for 10 "X display" _harness_display_said
  DISPLAY=:$(tr -d '[:space:]' <"$HARNESS_DIR/display")
  export DISPLAY
}

# Qt's Wayland plugin can hang as the program exits, once in some hundreds
# of runs (seen with Qt 6.4 and 6.8): on 6.4, the thread that reads the
# connection waits for a read another thread prepared and never did, and the
# program waits for that thread. So a Qt Test program that has printed its
# last line is given 10 s to end; then it is stopped, and its status is what
# its totals say (the number of failures, as Qt Test's own).
# A run also goes on after the script has ended for as long as anything the
# client started still holds its output: the client runs in a process group
# of its own (setsid forks no new process: a job of a script leads no
# group), stopped as a whole once the servers are gone. Its output is
# copied as it comes, and kept to be read here.
harness_run_guarded() {
  local out=$HARNESS_DIR/client.out name=$1 pid last_line_by= failed
  setsid "$@" > >(tee "$out") &
  pid=$!
  _harness_client=$pid
  _harness_groups+=("$pid")
  while kill -0 "$pid" 2>/dev/null; do
    if [[ -z $last_line_by ]] && grep -Eqs '^\*{9} Finished testing of ' "$out"; then
      last_line_by=$(($(_harness_now) + 10000000))
    fi
    [[ -n $last_line_by ]] && (($(_harness_now) > last_line_by)) && break
    sleep 0.1
  done
  HARNESS_STATUS=0
  if kill -0 "$pid" 2>/dev/null; then
    harness_say "$name did not end 10 s after its last test; stopped"
    _harness_stacks "$pid"
    harness_stop "-$pid" "$name"
    failed=$(sed -n 's/^Totals: [0-9]* passed, \([0-9]*\) failed.*/\1/p' "$out" | tail -n 1)
    HARNESS_STATUS=$((${failed:-1} < 127 ? ${failed:-1} : 127))
  else
    wait "$pid" || HARNESS_STATUS=$?
  fi
  _harness_client=
}
