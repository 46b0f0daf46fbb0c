// The frame of a fixed-size window on Windows: a thin dialog border in
// place of the resize border, which would show a resize cursor on the edges
// of a window that does not resize. Elsewhere the window manager draws the
// frame from the fixed size alone.
#pragma once

#include <QtGlobal>

class QWidget;

namespace ravolt {

#ifdef Q_OS_WIN
// Before the window is first shown.
void UseFixedFrame(QWidget& window);
#else
inline void UseFixedFrame(QWidget&) {}
#endif

} // namespace ravolt
