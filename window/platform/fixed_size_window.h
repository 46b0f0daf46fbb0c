// Keeps a fixed-size top-level window at its size through whatever its frame
// or the compositor asks: maximize (button, title bar, the compositor's own
// request), full screen, and resize drags on the edges.
//
// On X11 a fixed size is a hint the window manager honours. On Wayland the
// client draws the title bar (Qt's decoration offers maximize whatever the
// window's flags say) and a compositor such as weston ends the connection of
// a client that does not take the exact size of a maximized configure, while
// Qt clamps every configured size to the window's limits. So a maximize is
// obeyed for as long as the compositor holds it, and undone at once:
//  1. the request (QWindow::windowStateChanged, sent before the compositor
//     answers) lifts the size limits, so the maximized configure is obeyed;
//  2. once the window has painted in the maximized state, it asks for the
//     normal state (weston drops an unmaximize that comes before the commit
//     of the maximized frame);
//  3. the compositor's normal configure applied and the window painted at
//     its size, the fixed size is put back (before the configure, the resize
//     would break the maximized state; before the paint, mutter takes the
//     large picture's size less the limits for a frame and keeps limits that
//     much too large). Only a normal state that follows a large one counts:
//     one reported while the maximize is still unanswered comes from a
//     configure the compositor sent before it saw the request (for the
//     window's activation, say), and the maximized one is still to come. A
//     compositor that refuses the maximize leaves the limits off until the
//     window next leaves a large state.
// A compositor may answer the normal state with another large one (weston
// keeps a window maximized when it leaves full screen); that one is asked
// back from in the same way.
// A resize drag on the edges is undone as it comes: the limits alone do not
// hold the window, as a newer Qt (6.8) takes the compositor's size whatever
// they say.
// A maximize that the compositor makes by itself (weston's key) reaches the
// window only after Qt has taken its size: the title bar (wayland/title_bar/) lifts
// the limits in time for it, and the window lifts its own to match as the
// state reaches it.
// Full screen needs no lifting: a smaller surface is allowed there, and it
// is asked back to the normal state so the title bar returns. Its size is
// put back after it as after a maximize: a newer Qt (6.11) takes the full
// screen's size whatever the limits, and on the way back gives the window
// its size less the title bar and the borders.
#pragma once

#include <QObject>
#include <QSize>

class QWidget;
class QWindow;

class FixedSizeWindow : public QObject {
    Q_OBJECT

  public:
    // Keeps `window` (a top-level widget) at `size`; owned by the window.
    static void Install(QWidget* window, QSize size);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FixedSizeWindow(QWidget* window, QSize size);
    void attach(QWindow* handle);
    void onStateRequested();
    void onStateApplied();
    void liftLimits();
    void askForNormalState();
    void restoreFixedSize();
    void undoResize();
    void repaintAll();

    QWidget* m_window;
    QWindow* m_handle = nullptr;
    QSize m_size;
    bool m_liftLimits;           // the platform enforces a maximized configure's size
    bool m_lifted = false;       // limits are off until the compositor's normal state
    bool m_backToNormal = false; // ask for the normal state after the next paint
    bool m_restore = false;      // put the fixed size back after the next paint
    Qt::WindowStates m_applied = Qt::WindowNoState; // as the compositor last said
};
