// The one look the window keeps whatever the desktop's: Fusion, adjusted
// where the window's fixed layout needs it, and a fixed light palette.
#pragma once

class QApplication;

namespace ravolt::style {

// Before any window exists.
void UseFixedStyle(QApplication& app);

} // namespace ravolt::style
