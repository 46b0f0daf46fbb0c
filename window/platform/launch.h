// How the program hands itself to Qt. The program takes no command line, so
// Qt sees only the program's name: none of Qt's own options (-reverse,
// -qwindowtitle, -geometry, -platform and the rest) can change the window.
// Qt's environment variables still apply.
//
// Where Qt cannot run, the program prints one line naming the cause and
// exits with status 1, instead of Qt's advice about plugins and a core dump,
// a blank window that crashes at the first key, or a wait without end:
//  - no window system to show the window on: the line names the display;
//  - a display of a depth Qt cannot draw on (8-bit colour on X11);
//  - an address space too small for Qt (`ulimit -v`);
//  - no thread can be created (Qt warns, then waits for ever for its D-Bus
//    thread);
//  - too little data segment, stack or open files (`ulimit -d`, `-s`, `-n`);
//  - a scale at which the window would be larger than the screen or its
//    text too small to read (QT_SCALE_FACTOR and the rest, Xft.dpi);
//  - no Wayland shell (QT_WAYLAND_SHELL_INTEGRATION);
//  - a start-up warning that QT_FATAL_WARNINGS makes fatal (Qt would abort
//    with a core dump, and the warning unsaid).
// A standard error that nobody reads does not end the program.
#pragma once

class QSize;
class QWidget;

namespace ravolt {

class Launch {
  public:
    // Before the QApplication exists. `name` is the program's argv[0].
    explicit Launch(char* name);
    // Once the QApplication exists: where a window of client size `window`
    // cannot be drawn on the display, or not at its scale, the line is
    // printed and the program exits with status 1.
    void refuseUndrawable(const QSize& window) const;
    // Once the window is shown: the processes Qt starts from its first frame
    // on get the user's environment, not the variables by which the program
    // handed Qt its own plugins.
    void shown(QWidget& window);
    // Once the window is shown: Qt's messages go their usual way again.
    void started();

    // What QApplication's constructor is given; both outlive it.
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};

} // namespace ravolt
