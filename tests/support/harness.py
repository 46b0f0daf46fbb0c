"""The tests' harness for Python, as tests/support/harness.sh is for the
shell runners: a private Xvfb, a wait with a deadline, and a stop that
asks before it kills.

Waits are deadlines on the monotonic clock, never counts of polls: a loaded
machine gets the same time as an idle one.
"""
import os
import select
import shutil
import subprocess
import sys
import time


def wait_until(condition, timeout, interval=0.05, process=None):
    """Calls condition() until it gives something true, at most timeout
    seconds: what it gave last (false once the deadline has passed).
    With a process (what is to bring the condition about), gives up as
    soon as it has ended, giving None: its poll() then tells the caller
    why, without waiting out the deadline for what can no longer come."""
    deadline = time.monotonic() + timeout
    while True:
        if process is not None and process.poll() is not None:
            return None
        got = condition()
        if got or time.monotonic() > deadline:
            return got
        time.sleep(interval)


def _stacks(pid):
    if os.environ.get("RAVOLT_HANG_STACKS") and shutil.which("gdb"):
        trace = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                               capture_output=True, text=True)
        sys.stderr.writelines(line + "\n" for line in trace.stdout.splitlines()
                              if line.startswith(("Thread", "#")))


def stop(process, name=None, grace=5, must_end=False):
    """Asks the process to end, and kills it grace seconds later, as
    harness_stop does: said on stderr, with RAVOLT_HANG_STACKS=1 after the
    threads' stacks: a hang at exit shows in the test's log, where a
    silent kill would let it pass unseen. With must_end (the program under
    test, whose hang at exit is a fault), a kill also ends the test."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            if name is None:
                args = process.args
                name = os.path.basename(args if isinstance(args, str) else str(args[0]))
            print(f"{name} did not end {grace} s after it was asked to; killed", file=sys.stderr)
            _stacks(process.pid)
            process.kill()
            process.wait()
            if must_end:
                raise SystemExit(f"{name} did not end when asked to")
    process.wait()


def start_xvfb(screen="1024x768x24", display=None, extra=(), log=subprocess.DEVNULL,
               timeout=10):
    """A private Xvfb: the process and its DISPLAY, or (process, None) if it
    did not start in time. Without a display it picks a free one itself
    (-displayfd), so runs in parallel never meet."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", *([display] if display else []), "-displayfd",
                               str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
                               *extra],
                              pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    # The whole line: Xvfb writes the number and the line feed apart, and
    # dies if the pipe has closed in between.
    said, deadline = b"", time.monotonic() + timeout
    while not said.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1)
        if ready:
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            said += chunk
    os.close(read_end)
    number = said.decode().strip()
    return server, (f":{number}" if number.isdigit() else None)
