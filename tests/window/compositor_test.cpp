// The window on a real compositor, seen and worked as a user would: CTest
// runs this under a private weston whose output is a window on Xvfb, so the
// screen is read back with ImageMagick's import and the input is real
// (xdotool, through weston's X11 seat).
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

#include "pointer_on_screen.h"
#include "window_test_support.h"

class CompositorTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frameActionsKeepTheSize_data();
    void frameActionsKeepTheSize();
    void tipFollowsTheThumbOnTheScreen();
};

namespace {

// Waits by the clock that fail at their timeout: a QTRY macro that fails
// waits twice its timeout again to say whether the answer came late, and
// counts its steps rather than the clock, which the reads of the screen here
// stretch. Fails unless `condition` holds within `ms`, saying what (a
// QString) it waited for.
#define WAIT_WITHIN(ms, condition, what)                                                           \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return bool(condition); }, ms))                                 \
            QFAIL(qPrintable(QStringLiteral("waited %1 ms for ").arg(ms) + (what)));               \
    } while (false)
// Fails as QCOMPARE does unless `actual` equals `expected` within `ms`.
#define WAIT_COMPARE_WITHIN(ms, actual, expected)                                                  \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms);                         \
        QCOMPARE(actual, expected);                                                                \
    } while (false)

using namespace onscreen;

const QRgb kTipBack = qRgb(255, 255, 220); // the tip's fill
const QRgb kOther = qRgb(0, 96, 160);      // a window of the test's own

// Runs xdotool's steps while this client goes on answering weston, as the
// steps of a gesture are paced to come one after the other: the frame's
// answer to a press (a request to resize) counts only while the button is
// held, so the client must not sit blocked until xdotool ends.
bool Gesture(const QStringList& steps)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000) &&
           xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// A drag as a hand makes it: a press held for a moment, moves spread over a
// few hundred milliseconds, and the release.
constexpr int kSteps = 6;
bool Drag(QPoint from, QPoint to)
{
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()),
                      QString::number(from.y()),   QStringLiteral("mousedown"),
                      QStringLiteral("1"),         QStringLiteral("sleep"),
                      QStringLiteral("0.1")};
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint at = from + (to - from) * i / kSteps;
        steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("sleep") << QStringLiteral("0.05");
    }
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    return Gesture(steps);
}

// Counts a window's exposes, which is how its configures show: Qt exposes
// the window anew after applying each.
class ExposeCounter : public QObject {
  public:
    explicit ExposeCounter(QWindow* window) { window->installEventFilter(this); }
    int count() const { return m_count; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

  private:
    int m_count = 0;
};

// A window's states in order: each it is set to (asked for or reported),
// with whether its size limits were on at that moment, and each the
// platform reports. Connected before the window's own handling of its
// states, it sees the limits as they were when the state came.
class StateLog : public QObject {
  public:
    explicit StateLog(QWidget* widget) : m_window(widget->windowHandle())
    {
        connect(m_window, &QWindow::windowStateChanged, this,
                [this, widget](Qt::WindowState state) {
                    const bool limits = widget->maximumWidth() == support::kClientSize.width();
                    entries << QLatin1String(state == Qt::WindowNoState ? "normal" : "large") +
                                   QLatin1String(limits ? ", limits on" : ", limits off");
                });
        m_window->installEventFilter(this);
    }
    QStringList entries;
    // Set, it is painted at once on each normal state reported, as when
    // weston's frame callback comes before its next configure.
    QWidget* paintOnNormal = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            const bool normal = m_window->windowStates() == Qt::WindowNoState;
            entries << (normal ? QStringLiteral("reported normal")
                               : QStringLiteral("reported large"));
            if (normal && paintOnNormal)
                paintOnNormal->repaint();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWindow* m_window;
};

} // namespace

void CompositorTest::initTestCase()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QSKIP("runs under weston (tests/desktop/run-under-weston --x11)");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs weston's X11 back end");
}

// Weston's pointer where X's is: Xvfb's pointer starts inside weston's
// window, and the last test's drags may have set the two apart.
void CompositorTest::init() { QVERIFY(EnterAt({400, 300})); }

// Every test finds its window on the screen by the tempo box's colour, so
// the last one's must be gone from it first.
void CompositorTest::cleanup()
{
    WAIT_WITHIN(3000, Find(Screen(), kTempoBox).isEmpty(),
                QStringLiteral("the last test's window to leave the screen"));
}

void CompositorTest::frameActionsKeepTheSize_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("maximize button") << "button";
    QTest::newRow("drag on the right edge") << "edge";
    QTest::newRow("drag on the lower right corner") << "corner";
    QTest::newRow("setWindowStates maximized") << "states";
    QTest::newRow("showMaximized") << "maximized";
    QTest::newRow("showFullScreen") << "fullscreen";
    QTest::newRow("maximized and full screen") << "both";
    QTest::newRow("maximized twice in a row") << "twice";
    QTest::newRow("maximized as an older configure comes") << "late";
}

void CompositorTest::frameActionsKeepTheSize()
{
    QFETCH(QString, action);
    Form1 form;
    // The platform window made before the show, so that the log is told of
    // each state before the window's own handling is.
    form.winId();
    StateLog log(&form);
    QVERIFY(support::ShowAndActivate(form));
    QPoint client;
    WAIT_WITHIN(3000, (client = ClientOnScreen(form)) != QPoint(-1, -1),
                QStringLiteral("the window on the screen"));
    // Qt's own title bar: 30 pixels high, 3 wide at the sides, buttons of
    // 18 pixels from the right, close then maximize.
    const QPoint frame = client - QPoint(3, 30);
    const int frameWidth = form.width() + 6;
    QSignalSpy states(form.windowHandle(), &QWindow::windowStateChanged);
    // A drag on the frame, then the pointer back into the window: weston
    // sends its events in order, so once the window has seen the pointer,
    // every configure of the drag has come. Weston configures a window it
    // resizes as the resize starts, at each move and as it ends, where a
    // press that starts none brings one or two exposes; Qt may apply two
    // configures that come close together as one.
    const auto resizeDrag = [&](QPoint from, QPoint to) {
        const ExposeCounter configures(form.windowHandle());
        if (!Drag(from, to))
            return QStringLiteral("xdotool failed to drag");
        if (!PointAt(&form, client + QPoint(40, 40)))
            return QStringLiteral("the pointer was not seen back in the window after the drag");
        if (configures.count() < kSteps)
            return QStringLiteral("%1 exposes during the drag: weston resized nothing")
                .arg(configures.count());
        return QString();
    };
    if (action == QLatin1String("button")) {
        const QPoint button = frame + QPoint(frameWidth - 8 - 18 - 5 - 9, 15);
        // Into the window first, until the pointer is seen there: weston
        // then delivers the pointer to this client.
        QVERIFY(PointAt(&form, button + QPoint(0, 40)));
        QVERIFY(MoveTo(button));
        WAIT_WITHIN(3000, !form.underMouse(),
                    QStringLiteral("the pointer to leave the window for the title bar"));
        QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        WAIT_WITHIN(3000, states.count() > 0,
                    QStringLiteral("a state asked for: the button was missed"));
    } else if (action == QLatin1String("edge")) {
        const QPoint edge = client + QPoint(form.width() + 1, form.height() / 2);
        const QString failure = resizeDrag(edge, edge + QPoint(120, 0));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else if (action == QLatin1String("corner")) {
        const QPoint corner = client + QPoint(form.width() + 1, form.height() + 1);
        const QString failure = resizeDrag(corner, corner + QPoint(100, 80));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else if (action == QLatin1String("states")) {
        form.windowHandle()->setWindowStates(Qt::WindowMaximized);
    } else if (action == QLatin1String("maximized")) {
        form.showMaximized();
    } else if (action == QLatin1String("fullscreen")) {
        form.showFullScreen();
    } else if (action == QLatin1String("both")) {
        form.windowHandle()->setWindowStates(Qt::WindowMaximized | Qt::WindowFullScreen);
    } else if (action == QLatin1String("twice")) {
        form.showMaximized();
        form.showMaximized();
    } else if (action == QLatin1String("late")) {
        // The maximize asked for while a configure that weston sent before
        // it is still unread, so that its normal state is reported after
        // the request: another window takes the focus, a click on this one
        // brings it back, and this client reads nothing until it has asked.
        // Weston may answer fast enough for Qt to take both configures as
        // one (under load, often), and the window may paint only once both
        // have come, so this is tried until it has come late three times.
        int cameLate = 0;
        for (int attempt = 0; attempt < 8 && cameLate < 3; ++attempt) {
            QWidget other;
            other.setPalette(QPalette(QColor(kOther)));
            other.setAutoFillBackground(true);
            other.resize(60, 60);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            WAIT_WITHIN(3000, !form.isActiveWindow(),
                        QStringLiteral("the other window to take the focus"));
            // Two points of the window's background 130 pixels apart: the
            // other window, wherever weston put it, leaves one of them free.
            const QRect covered = Find(Screen(), kOther);
            QPoint free = client + QPoint(255, 150);
            if (covered.contains(free))
                free = client + QPoint(255, 20);
            QVERIFY(EnterAt(free));
            QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QThread::msleep(300);
            log.entries.clear();
            log.paintOnNormal = &form;
            form.windowHandle()->setWindowStates(Qt::WindowMaximized);
            WAIT_WITHIN(3000, log.entries.contains(QStringLiteral("reported large")),
                        QStringLiteral("the maximized state: ") +
                            log.entries.join(QStringLiteral(", ")));
            const QString seen = log.entries.join(QStringLiteral(", "));
            const qsizetype large = log.entries.indexOf(QStringLiteral("reported large"));
            const qsizetype normal = log.entries.indexOf(QStringLiteral("reported normal"));
            const bool late = normal >= 0 && normal < large;
            cameLate += late;
            // The limits put back before the maximized configure is taken
            // make an older Qt draw the window at its size in the maximized
            // state, for which weston ends the connection. The state is set
            // next to its report: after it on Qt 6.4, before it on newer Qt.
            const QString set = log.entries.value(large - 1).startsWith(QLatin1String("large"))
                                    ? log.entries.value(large - 1)
                                    : log.entries.value(large + 1);
            QVERIFY2(
                !late || set == QLatin1String("large, limits off"),
                qPrintable(QStringLiteral("the limits back before the maximized state: ") + seen));
            log.paintOnNormal = nullptr;
            WAIT_WITHIN(5000,
                        form.size() == support::kClientSize &&
                            form.windowHandle()->windowStates() == Qt::WindowNoState &&
                            form.maximumWidth() == support::kClientSize.width(),
                        QStringLiteral("the window back at its size: ") +
                            log.entries.join(QStringLiteral(", ")));
        }
        if (cameLate == 0)
            QSKIP("weston's older configure never came after the request in 8 tries");
    }
    // Whatever the compositor made of it, the window is back at its size,
    // on the screen too, and still works.
    const auto seen = [&] {
        return QStringLiteral("%1x%2, states %3")
            .arg(form.width())
            .arg(form.height())
            .arg(form.windowHandle()->windowStates().toInt());
    };
    WAIT_WITHIN(5000,
                form.size() == support::kClientSize &&
                    form.windowHandle()->windowStates() == Qt::WindowNoState,
                QStringLiteral("the window back at its size in the normal state, now ") + seen());
    WAIT_WITHIN(3000, ClientOnScreen(form) != QPoint(-1, -1),
                QStringLiteral("the window on the screen at its size"));
    // The limits come back with the first picture at the size, a moment
    // after the size itself.
    WAIT_COMPARE_WITHIN(3000, form.minimumSize(), form.maximumSize());
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QCOMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
}

// A real drag of the thumb: at its start and at its end the tip is on the
// screen, above the thumb and centred on it.
void CompositorTest::tipFollowsTheThumbOnTheScreen()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QPoint client;
    WAIT_WITHIN(3000, (client = ClientOnScreen(form)) != QPoint(-1, -1),
                QStringLiteral("the window on the screen"));
    TipSlider* slider = form.Slider1;
    const auto thumbOnScreen = [&] {
        return slider->thumbRect().translated(client + slider->pos());
    };
    // How far the tip's middle is from the thumb's, and whether it sits
    // above the thumb; INT_MAX while no tip is seen.
    const auto tipError = [&] {
        const QRect tip = Find(Screen(), kTipBack);
        const QRect thumb = thumbOnScreen();
        if (tip.isEmpty() || tip.bottom() >= thumb.top())
            return INT_MAX;
        return std::abs(tip.center().x() - thumb.center().x());
    };
    QPoint at = thumbOnScreen().center();
    QVERIFY(PointAt(slider, at));
    QVERIFY(support::Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    WAIT_WITHIN(3000, slider->isSliderDown(), QStringLiteral("the thumb held"));
    int error = INT_MAX;
    const auto tipSeen = [&] {
        return error == INT_MAX ? QStringLiteral("none seen")
                                : QStringLiteral("%1 px off").arg(error);
    };
    WAIT_WITHIN(3000, (error = tipError()) <= 2,
                QStringLiteral("the tip above the thumb, now ") + tipSeen());
    for (int i = 0; i < 60 && slider->value() < 18; ++i) {
        at += QPoint(2, 0);
        QVERIFY(MoveTo(at));
        WAIT_WITHIN(2000, thumbOnScreen().center().x() >= at.x() - 6 || slider->value() >= 18,
                    QStringLiteral("the thumb under the pointer at x %1").arg(at.x()));
    }
    QVERIFY(slider->value() >= 18);
    WAIT_COMPARE_WITHIN(2000, form.findChild<QLabel*>(QStringLiteral("tip"))->text(),
                        slider->tipText());
    WAIT_WITHIN(3000, (error = tipError()) <= 2,
                QStringLiteral("the tip above the thumb, now ") + tipSeen());
    qInfo("tip at the end of the drag: %d px from the thumb's middle", error);
    QVERIFY(support::Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    WAIT_WITHIN(3000, !slider->isTipShowing(), QStringLiteral("the tip gone"));
}

RAVOLT_TEST_MAIN(CompositorTest)
#include "compositor_test.moc"
