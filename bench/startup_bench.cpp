// Start-up and peak memory of whole processes: the program's window against
// a bare Qt window, alternated, each run a fresh process.
//
//   startup_bench <runs> <platform> first-paint <program-probe> <bare-probe>
//   startup_bench <runs> xcb map <program> <bare-program>
//
// "first-paint" runs each probe to its exit after the first frame. "map"
// launches each program on the X server in DISPLAY and stops the clock when
// its top-level window is mapped. Prints one line per run and measure, for
// scripts/bench to sum up:
//   <measure>|<program>|<bare>|<program / bare>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A probe takes tens of milliseconds; one that has not ended in this long
// never will, and the run says so rather than waiting for ever.
constexpr std::time_t kGiveUpSeconds = 60;

struct Run {
    double milliseconds;
    double peakMegabytes;
};

// SIGCHLD is blocked from the start, so that its arrival can be waited for
// with a limit and without polling.
sigset_t ChildSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    return set;
}

pid_t Launch(const char* path, const char* platform)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const sigset_t child = ChildSignal();
        sigprocmask(SIG_UNBLOCK, &child, nullptr);
        setenv("QT_QPA_PLATFORM", platform, 1);
        execl(path, path, static_cast<char*>(nullptr));
        std::perror(path);
        _exit(127);
    }
    return pid;
}

Run Reap(pid_t pid, Clock::time_point start, bool mustSucceed)
{
    int status = 0;
    rusage usage{};
    const sigset_t child = ChildSignal();
    const timespec limit{kGiveUpSeconds, 0};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (sigtimedwait(&child, nullptr, &limit) < 0 && errno == EAGAIN) {
            kill(pid, SIGKILL);
            std::fprintf(stderr, "startup_bench: a probe had not ended after %ld s\n",
                         static_cast<long>(kGiveUpSeconds));
            std::exit(1);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (mustSucceed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        std::fprintf(stderr, "startup_bench: a probe failed\n");
        std::exit(1);
    }
    return {ms, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

Run FirstPaint(const char* probe, const char* platform)
{
    const auto start = Clock::now();
    return Reap(Launch(probe, platform), start, true);
}

// One connection for the whole run: an X server whose last client has gone
// resets itself, and a program that connects meanwhile may be refused, or
// accepted and never answered.
xcb_connection_t* HoldServer()
{
    static xcb_connection_t* x = [] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "startup_bench: no X server in DISPLAY\n");
            std::exit(1);
        }
        return c;
    }();
    return x;
}

xcb_connection_t* RootWatcher()
{
    static xcb_connection_t* x = [] {
        xcb_connection_t* c = HoldServer();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        return c;
    }();
    return x;
}

// Watches the root window for a top-level window being mapped; tool tips
// and other override-redirect windows do not count.
Run Mapped(const char* program)
{
    xcb_connection_t* x = RootWatcher();
    while (xcb_generic_event_t* stale = xcb_poll_for_event(x))
        std::free(stale);

    const auto start = Clock::now();
    const pid_t pid = Launch(program, "xcb");
    double ms = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    Run run = Reap(pid, start, false);
    if (ms < 0) {
        std::fprintf(stderr, "startup_bench: %s never mapped a window\n", program);
        std::exit(1);
    }
    run.milliseconds = ms;
    return run;
}

void Report(const std::string& measure, const std::vector<double>& program,
            const std::vector<double>& bare)
{
    for (std::size_t i = 0; i < program.size(); ++i)
        std::printf("%s|%.4f|%.4f|%.4f\n", measure.c_str(), program[i], bare[i],
                    program[i] / bare[i]);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <runs> <platform> first-paint|map <program> <bare>\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string platform = argv[2];
    const bool map = std::strcmp(argv[3], "map") == 0;
    const sigset_t child = ChildSignal();
    sigprocmask(SIG_BLOCK, &child, nullptr);
    if (platform == "xcb")
        HoldServer();

    std::vector<double> programTime, bareTime, programMemory, bareMemory;
    // One untimed pair first, so that both start from a warm file cache.
    for (int i = -1; i < runs; ++i) {
        // Alternate which goes first, so drift in the machine falls on both.
        Run p{}, b{};
        if (i % 2 == 0) {
            p = map ? Mapped(argv[4]) : FirstPaint(argv[4], platform.c_str());
            b = map ? Mapped(argv[5]) : FirstPaint(argv[5], platform.c_str());
        } else {
            b = map ? Mapped(argv[5]) : FirstPaint(argv[5], platform.c_str());
            p = map ? Mapped(argv[4]) : FirstPaint(argv[4], platform.c_str());
        }
        if (i < 0)
            continue;
        programTime.push_back(p.milliseconds);
        bareTime.push_back(b.milliseconds);
        programMemory.push_back(p.peakMegabytes);
        bareMemory.push_back(b.peakMegabytes);
    }
    const std::string what = map ? "launch to window mapped" : "start-up to first paint";
    Report(what + ", " + platform + " (ms)", programTime, bareTime);
    if (!map)
        Report("peak RSS, " + platform + " (MB)", programMemory, bareMemory);
    return 0;
}
