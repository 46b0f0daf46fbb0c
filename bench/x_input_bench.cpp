// Real input on a real X server, timed from outside the processes: a key
// sent with XTEST until the X server holds the frame that shows the new
// result (the first damage to the result label's area, from XDamage), and
// the same for one notch of the wheel over the slider.
//
//   x_input_bench <events> <program> <floor> <floor-argument>...
//
// Each window is started on the X server in DISPLAY (one with no window
// manager: the bench moves and focuses the windows itself), given the tempo
// 120, then timed for <events> keys (0 and Backspace in turn: 1200, 120, ...)
// and <events> notches (up and down in turn). The windows take turns in
// blocks of twenty events, in a rotating order, so that a shared machine's
// drift falls on all of them. After each event, untimed, the result's
// pixels are read back: each event must have changed them.
//
// Prints, for scripts/bench, one line per floor and measure:
//   <measure>|<program>|<floor>|<program / floor>
// the medians, and the 99th percentiles, of the times in microseconds.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "design_table.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ravolt::layout;

constexpr int kBlock = 20;
// How long an event may take to show before it counts as lost. A frame
// takes a millisecond, but a shared machine reclaiming memory can stall
// every process for seconds; a late frame is the p99's, a lost one a fault.
constexpr int kLostAfterMs = 10000;

// The result label's area: from its place down to Line2, the full width.
const xcb_rectangle_t kResult = {
    static_cast<int16_t>(Px(Named("Label1").at.x)), static_cast<int16_t>(Px(Named("Label1").at.y)),
    static_cast<uint16_t>(kClientWidthPx - Px(Named("Label1").at.x)),
    static_cast<uint16_t>(Px(Named("Line2").at.y) - Px(Named("Label1").at.y))};
// Where the wheel turns: the middle of the slider.
const int kSliderX = Px(Named("Slider1").at.x) + Px(Named("Slider1").size.x) / 2;
const int kSliderY = Px(Named("Slider1").at.y) + Px(Named("Slider1").size.y) / 2;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "x_input_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Window {
    std::string name;
    std::vector<const char*> command;
    pid_t pid = -1;
    xcb_window_t id = 0;
    int16_t x = 0;
    bool longTempo = false; // 1200 rather than 120
    bool wheelUp = true;
    std::size_t lastPixels = 0;
    std::vector<double> keyUs, wheelUs;
};

class Bench {
  public:
    Bench()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            Fail("no X server in DISPLAY");
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
        if (!damage || !damage->present || !xtest || !xtest->present)
            Fail("the X server lacks DAMAGE or XTEST");
        damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        findKeys();
    }

    void start(Window& w)
    {
        w.pid = fork();
        if (w.pid == 0) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            std::vector<const char*> argv = w.command;
            argv.push_back(nullptr);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            std::perror(argv[0]);
            _exit(127);
        }
        // The top-level window it maps; tips and menus are override-redirect.
        while (!w.id) {
            xcb_generic_event_t* e = next(10000);
            if (!e)
                Fail(w.name + " mapped no window");
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (!map->override_redirect)
                    w.id = map->window;
            }
            free(e);
        }
        const uint32_t place[] = {static_cast<uint32_t>(w.x), 0};
        xcb_configure_window(c, w.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_damage_create(c, xcb_generate_id(c), w.id, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        focus(w);
        for (const xcb_keycode_t key : {one, two, zero}) {
            sendKey(key);
            settle(30);
        }
        w.lastPixels = resultPixels(w);
    }

    void stop(Window& w)
    {
        kill(w.pid, SIGTERM);
        waitpid(w.pid, nullptr, 0);
    }

    void focus(Window& w)
    {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w.id, XCB_CURRENT_TIME);
        xcb_flush(c);
        settle(100);
    }

    void pointAtSlider(Window& w)
    {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                            static_cast<int16_t>(w.x + kSliderX), kSliderY, 0);
        xcb_flush(c);
        settle(50);
    }

    // One key, timed until the result's area is damaged.
    double key(Window& w)
    {
        const xcb_keycode_t k = w.longTempo ? backspace : zero;
        w.longTempo = !w.longTempo;
        return timed(w, "key " + std::to_string(w.keyUs.size() + 1), [&] { sendKey(k); });
    }

    // One notch of the wheel over the slider.
    double notch(Window& w)
    {
        const uint8_t button = w.wheelUp ? 4 : 5;
        w.wheelUp = !w.wheelUp;
        return timed(w, "notch " + std::to_string(w.wheelUs.size() + 1), [&] {
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        });
    }

  private:
    template <typename Send> double timed(Window& w, const std::string& event, Send send)
    {
        settle(5);
        const auto start = Clock::now();
        send();
        xcb_flush(c);
        for (;;) {
            xcb_generic_event_t* e = next(kLostAfterMs);
            if (!e)
                Fail(w.name + " showed no new result within " +
                     std::to_string(kLostAfterMs / 1000) + " s of its " + event);
            const bool shown = (e->response_type & 0x7f) == damageNotify && damagesResult(w, e);
            free(e);
            if (shown)
                break;
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        settle(5);
        const std::size_t pixels = resultPixels(w);
        if (pixels == w.lastPixels)
            Fail(w.name + ": an event left the result's pixels as they were");
        w.lastPixels = pixels;
        return us;
    }

    bool damagesResult(const Window& w, xcb_generic_event_t* e) const
    {
        const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
        const xcb_rectangle_t& a = d->area;
        return d->drawable == w.id && a.x < kResult.x + kResult.width &&
               kResult.x < a.x + a.width && a.y < kResult.y + kResult.height &&
               kResult.y < a.y + a.height;
    }

    // Reads events until none has come for `quietMs`.
    void settle(int quietMs)
    {
        xcb_flush(c);
        while (xcb_generic_event_t* e = next(quietMs))
            free(e);
    }

    xcb_generic_event_t* next(int timeoutMs)
    {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c))
            return e;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0)
            return nullptr;
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e && xcb_connection_has_error(c))
            Fail("the X connection broke");
        return e;
    }

    void sendKey(xcb_keycode_t key)
    {
        xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    std::size_t resultPixels(const Window& w)
    {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w.id, kResult.x,
                                              kResult.y, kResult.width, kResult.height, ~0u),
                                nullptr);
        if (!image)
            Fail("could not read " + w.name + "'s pixels");
        const uint8_t* data = xcb_get_image_data(image);
        std::size_t hash = 14695981039346656037ull;
        for (int i = 0; i < xcb_get_image_data_length(image); ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        free(image);
        return hash;
    }

    void findKeys()
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        if (!map)
            Fail("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const auto find = [&](xcb_keysym_t wanted) {
            for (int k = 0; k < count; ++k) {
                if (syms[k * map->keysyms_per_keycode] == wanted)
                    return static_cast<xcb_keycode_t>(setup->min_keycode + k);
            }
            Fail("a key the bench types is not on the keyboard");
        };
        zero = find(0x30);
        one = find(0x31);
        two = find(0x32);
        backspace = find(0xff08);
        free(map);
    }

    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    uint8_t damageNotify = 0;
    xcb_keycode_t zero = 0, one = 0, two = 0, backspace = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double P99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

void Report(const std::string& measure, double program, double floor)
{
    std::printf("%s|%.2f|%.2f|%.4f\n", measure.c_str(), program, floor, program / floor);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <events> <program> <floor> <floor-argument>...\n", argv[0]);
        return 2;
    }
    const int events = std::max(kBlock, std::atoi(argv[1]) / kBlock * kBlock);
    std::vector<Window> windows;
    const auto add = [&](std::string name, std::vector<const char*> command) {
        Window w;
        w.name = std::move(name);
        w.command = std::move(command);
        windows.push_back(std::move(w));
    };
    add("the program", {argv[2]});
    for (int i = 4; i < argc; ++i)
        add(std::string("the ") + argv[i] + " floor", {argv[3], argv[i]});

    Bench bench;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i].x = static_cast<int16_t>(i * (kClientWidthPx + 20));
        bench.start(windows[i]);
    }
    for (const bool wheel : {false, true}) {
        for (int block = 0; block < events / kBlock; ++block) {
            for (std::size_t turn = 0; turn < windows.size(); ++turn) {
                Window& w = windows[(turn + static_cast<std::size_t>(block)) % windows.size()];
                bench.focus(w);
                if (wheel)
                    bench.pointAtSlider(w);
                for (int i = 0; i < kBlock; ++i) {
                    if (wheel)
                        w.wheelUs.push_back(bench.notch(w));
                    else
                        w.keyUs.push_back(bench.key(w));
                }
            }
        }
    }
    for (Window& w : windows)
        bench.stop(w);

    const Window& p = windows[0];
    for (std::size_t i = 1; i < windows.size(); ++i) {
        const Window& f = windows[i];
        const std::string against = " vs " + std::string(argv[3 + i]) + " floor";
        Report("keystroke to frame, X, median" + against + " (us)", Median(p.keyUs),
               Median(f.keyUs));
        Report("keystroke to frame, X, p99" + against + " (us)", P99(p.keyUs), P99(f.keyUs));
        Report("wheel step to frame, X, median" + against + " (us)", Median(p.wheelUs),
               Median(f.wheelUs));
        Report("wheel step to frame, X, p99" + against + " (us)", P99(p.wheelUs), P99(f.wheelUs));
    }
    return 0;
}
