// How the program hands itself to Qt. The program takes no command line, so
// Qt sees only the program's name: none of Qt's own options (-reverse,
// -qwindowtitle, -geometry, -platform and the rest) can change the window.
// Qt's environment variables still apply.
//
// Without a window system to show the window on, Qt would print its own
// advice about plugins and abort with a core dump; the program prints one
// line saying which display it could not open and exits with status 1.
#pragma once

namespace ravolt {

class Launch {
  public:
    // Before the QApplication exists. `name` is the program's argv[0].
    explicit Launch(char* name);
    // Once the QApplication exists: Qt's messages go their usual way again.
    void started();

    // What QApplication's constructor is given; both outlive it.
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};

} // namespace ravolt
