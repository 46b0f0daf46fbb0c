// What the program does between creating its QApplication and running the
// event loop, shared by the program and the start-up benchmark.
#pragma once

#include <QSize>

#include <memory>

#include "form1.h"

class QApplication;

namespace ravolt {

// The application's style and default font, before any window exists.
void PrepareApplication(QApplication& app);

// The client area of Form1 in logical pixels, for the launch's checks.
QSize MainWindowSize();

// Creates Form1 and shows it.
std::unique_ptr<Form1> ShowMainWindow();

} // namespace ravolt
