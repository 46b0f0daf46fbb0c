// What the program does between creating its QApplication and running the
// event loop, shared by the program and the start-up benchmark.
#pragma once

#include <memory>

#include "form1.h"

class QApplication;

namespace ravolt {

// The window is laid out to the pixel, so it keeps one style whatever the
// desktop's: another style's larger indicators would not fit its boxes.
void PrepareApplication(QApplication& app);

// Creates Form1 and shows it.
std::unique_ptr<Form1> ShowMainWindow();

} // namespace ravolt
