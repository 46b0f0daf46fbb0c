// The program's start-up, from its name to its window shown, which the
// program and the start-up benchmark both run; and the parts of it that the
// tests and the other benchmarks share. It lives here rather than beside the
// launch because it makes Form1, which nothing in platform/ may know.
#pragma once

#include <QApplication>

#include <memory>

#include "form1.h"
#include "platform/launch.h"

namespace ravolt {

// The application's style and default font, before any window exists.
void PrepareApplication(QApplication& app);

// Creates Form1 and shows it.
std::unique_ptr<Form1> ShowMainWindow();

// Everything before the event loop, in the one order the program has: where
// Qt cannot run, the line is printed and the process exits with status 1
// (platform/launch.h). The event loop is the caller's, and this outlives it.
class Startup {
  public:
    explicit Startup(char* name);
    Form1& window() const { return *m_window; }

  private:
    Launch m_launch;
    QApplication m_app;
    std::unique_ptr<Form1> m_window;
};

} // namespace ravolt
