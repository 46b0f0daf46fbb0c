#include "platform/fixed_size_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

void FixedSizeWindow::Install(QWidget* window, QSize size)
{
    window->setFixedSize(size);
    new FixedSizeWindow(window, size);
}

FixedSizeWindow::FixedSizeWindow(QWidget* window, QSize size)
    : QObject(window), m_window(window), m_size(size),
      m_liftLimits(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    // The platform window exists from the first show on; until then there
    // is nothing to watch.
    if (window->windowHandle())
        attach(window->windowHandle());
    window->installEventFilter(this);
}

void FixedSizeWindow::attach(QWindow* handle)
{
    if (m_handle == handle)
        return;
    m_handle = handle;
    handle->installEventFilter(this);
    connect(handle, &QWindow::windowStateChanged, this, &FixedSizeWindow::onStateRequested);
}

bool FixedSizeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && m_window->windowHandle())
            attach(m_window->windowHandle());
        // Painted in the large state means committed in it: only now does
        // a request for the normal state reach a compositor that has seen
        // the large state. Queued, so that it leaves after the paint's flush.
        if (event->type() == QEvent::Paint && m_backToNormal) {
            m_backToNormal = false;
            QMetaObject::invokeMethod(this, &FixedSizeWindow::askForNormalState,
                                      Qt::QueuedConnection);
        }
        // Likewise the limits go with the first picture of the normal size.
        if (event->type() == QEvent::Paint && m_restore) {
            m_restore = false;
            QMetaObject::invokeMethod(this, &FixedSizeWindow::restoreFixedSize,
                                      Qt::QueuedConnection);
        }
        // A resize drag on the frame: weston offers sizes past the limits,
        // and a newer Qt (6.8) takes them. Queued, so that a configure's
        // state is known by then.
        if (event->type() == QEvent::Resize && m_window->size() != m_size && !m_lifted &&
            !m_restore && !m_backToNormal)
            QMetaObject::invokeMethod(this, &FixedSizeWindow::undoResize, Qt::QueuedConnection);
    } else if (watched == m_handle && event->type() == QEvent::WindowStateChange &&
               event->spontaneous()) {
        // Spontaneous: the platform reports the state it has applied, as
        // opposed to a request made in this process.
        onStateApplied();
    }
    return QObject::eventFilter(watched, event);
}

// Emitted when the program or the decoration asks for a state, before the
// compositor has answered (and again when the answer is applied).
void FixedSizeWindow::onStateRequested()
{
    if (m_handle->windowStates() & Qt::WindowMaximized)
        liftLimits();
}

void FixedSizeWindow::liftLimits()
{
    if (!m_liftLimits || m_lifted)
        return;
    m_lifted = true;
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void FixedSizeWindow::onStateApplied()
{
    const Qt::WindowStates before = m_applied;
    m_applied = m_handle->windowStates();
    if ((m_applied & kLarge) != (before & kLarge))
        repaintAll();
    // A maximize of the compositor's own: the title bar has lifted the
    // platform window's limits, and the window's are to match, or putting
    // them back would change nothing.
    if (m_applied & Qt::WindowMaximized)
        liftLimits();
    // Asked again whenever the large state changes, not only on the way in:
    // weston answers leaving maximized and full screen at once by dropping
    // full screen alone and keeping the window maximized.
    const Qt::WindowStates large = m_applied & kLarge;
    if (large && large != (before & kLarge)) {
        m_backToNormal = true;
        m_window->update();
    } else if (!large && (before & kLarge)) {
        // Only on the way out of a large state. A normal state reported
        // while the limits are off for a maximize can be an answer the
        // compositor sent before it saw the request (a configure for the
        // activation, applied late): the maximized configure is then still
        // to come, and a window back at its size would break it.
        m_restore = true;
        m_window->update();
    }
}

void FixedSizeWindow::restoreFixedSize()
{
    // A maximize asked for meanwhile keeps the limits off for its own turn.
    if (m_handle && (m_handle->windowStates() & kLarge))
        return;
    m_lifted = false;
    m_window->setFixedSize(m_size);
    // Limits that did not change resize nothing, and a window back from full
    // screen can be off its size with the limits still on.
    m_window->resize(m_size);
}

void FixedSizeWindow::undoResize()
{
    // A large state has a size of its own, and its way back puts the fixed
    // size back itself.
    if (m_lifted || m_restore || m_backToNormal || (m_applied & kLarge) ||
        (m_handle && (m_handle->windowStates() & kLarge)))
        return;
    if (m_window->size() != m_size)
        m_window->resize(m_size);
}

void FixedSizeWindow::askForNormalState()
{
    if (m_handle && (m_handle->windowStates() & kLarge))
        m_handle->setWindowStates(m_handle->windowStates() & ~kLarge);
}

// Entering and leaving full screen takes the frame away and back, and Qt 6.4
// then draws the window into a new buffer without the children that fill
// their own background (the Reset box), taking their pixels to be there
// still: they stay black until they are next drawn.
void FixedSizeWindow::repaintAll()
{
    m_window->update();
    for (QWidget* child : m_window->findChildren<QWidget*>())
        child->update();
}
