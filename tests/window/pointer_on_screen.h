// The screen as the X server holds it, and the X pointer moved as a hand
// moves it, for the tests that run on Xvfb or under weston's X11 back end:
// what a user sees and where the user points, not Qt's idea of either.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>

#include "form1.h"
#include "screen.h"
#include "window_test_support.h"

namespace onscreen {

using screen::Find;
using screen::kTempoBox;

// The whole screen now. What a test acts on waits for its frame through
// screen::When or screen::Settled; this is for the polls that do so
// themselves.
inline QImage Screen() { return screen::Read(); }

// Where the window's client area is on the screen: the tempo box's fill,
// found in a picture of the window and on the screen. A Wayland client is
// not told where its window is, so the widgets' own mapToGlobal cannot say.
inline QPoint ClientOnScreen(Form1& form)
{
    const QRect inWindow =
        Find(form.grab().toImage().convertToFormat(QImage::Format_RGB32), kTempoBox);
    const QRect onScreen = Find(Screen(), kTempoBox);
    if (inWindow.isEmpty() || onScreen.size() != inWindow.size())
        return {-1, -1};
    return onScreen.topLeft() - inWindow.topLeft();
}

inline bool MoveTo(QPoint at)
{
    return support::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Off weston's window, which is 800 by 600 at the top left of the screen.
inline constexpr QPoint kOffWeston(1000, 700);

// Moves the pointer to `at` from outside weston's window. Weston's X11 seat
// takes X's pointer position only as the pointer enters that window with no
// button held, and from then on adds up X's moves. A press has weston
// confine X's pointer to the window, but a drag that got past its edge
// before that leaves weston's pointer clamped at the edge and X's beyond:
// the two then differ by the overshoot until the next entry.
inline bool EnterAt(QPoint at) { return MoveTo(kOffWeston) && MoveTo(at); }

// Moves the pointer to `at` until `widget` has seen it come. Weston tells
// the client of an entry onto the surface it already has the pointer on by
// a leave and an enter at once, which Qt's widgets take as the pointer
// staying on the top-level widget: only a move after the entry reaches the
// widget under the pointer.
inline bool PointAt(QWidget* widget, QPoint at)
{
    return QTest::qWaitFor(
        [&] {
            return EnterAt(at + QPoint(1, 0)) && MoveTo(at) &&
                   QTest::qWaitFor([&] { return widget->underMouse(); }, 200);
        },
        3000);
}

} // namespace onscreen
