// What the program does between creating its QApplication and running the
// event loop, shared by the program and the start-up benchmark.
#pragma once

#include <memory>

#include "form1.h"

class QApplication;

namespace ravolt {

// The application's style and default font, before any window exists.
void PrepareApplication(QApplication& app);

// Creates Form1 and shows it.
std::unique_ptr<Form1> ShowMainWindow();

} // namespace ravolt
