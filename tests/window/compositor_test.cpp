// The window on a real compositor, seen and worked as a user would: CTest
// runs this under a private weston whose output is a window on Xvfb, so the
// screen is read back with ImageMagick's import and the input is real
// (xdotool, through weston's X11 seat).
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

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

const QRgb kTempoBox = qRgb(255, 128, 0);
const QRgb kTipBack = qRgb(255, 255, 220); // the tip's fill

QImage Screen()
{
    QByteArray png;
    if (!support::RunTool(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("bmp:-")}, &png))
        return {};
    QImage shot = QImage::fromData(png, "BMP").convertToFormat(QImage::Format_RGB32);
    return shot;
}

// The bounding box of the pixels of one colour.
QRect Find(const QImage& image, QRgb colour)
{
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool MoveTo(QPoint at)
{
    return support::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Off weston's window, which is 800 by 600 at the top left of the screen.
const QPoint kOffWeston(1000, 700);

// Moves the pointer to `at` from outside weston's window. Weston's X11 seat
// takes X's pointer position only as the pointer enters that window with no
// button held, and from then on adds up X's moves. A press has weston
// confine X's pointer to the window, but a drag that got past its edge
// before that leaves weston's pointer clamped at the edge and X's beyond:
// the two then differ by the overshoot until the next entry.
bool EnterAt(QPoint at) { return MoveTo(kOffWeston) && MoveTo(at); }

// Moves the pointer to `at` until `widget` has seen it come. Weston tells
// the client of an entry onto the surface it already has the pointer on by
// a leave and an enter at once, which Qt's widgets take as the pointer
// staying on the top-level widget: only a move after the entry reaches the
// widget under the pointer.
bool PointAt(QWidget* widget, QPoint at)
{
    return QTest::qWaitFor(
        [&] {
            return EnterAt(at + QPoint(1, 0)) && MoveTo(at) &&
                   QTest::qWaitFor([&] { return widget->underMouse(); }, 200);
        },
        3000);
}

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

// Where the window's client area is on the screen: the tempo box's fill,
// found in a picture of the window and on the screen.
QPoint ClientOnScreen(Form1& form)
{
    const QRect inWindow =
        Find(form.grab().toImage().convertToFormat(QImage::Format_RGB32), kTempoBox);
    const QRect onScreen = Find(Screen(), kTempoBox);
    if (inWindow.isEmpty() || onScreen.size() != inWindow.size())
        return {-1, -1};
    return onScreen.topLeft() - inWindow.topLeft();
}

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
    QTRY_VERIFY2_WITH_TIMEOUT(Find(Screen(), kTempoBox).isEmpty(),
                              "the last test's window still on the screen", 3000);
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
}

void CompositorTest::frameActionsKeepTheSize()
{
    QFETCH(QString, action);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QPoint client;
    QTRY_VERIFY2_WITH_TIMEOUT((client = ClientOnScreen(form)) != QPoint(-1, -1),
                              "the window never seen on the screen", 3000);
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
        QTRY_VERIFY2_WITH_TIMEOUT(!form.underMouse(),
                                  "the pointer not seen leaving for the title bar", 3000);
        QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY2_WITH_TIMEOUT(states.count() > 0, "no state asked for: the button was missed",
                                  3000);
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
    }
    // Whatever the compositor made of it, the window is back at its size,
    // on the screen too, and still works.
    const auto seen = [&] {
        return QStringLiteral("%1x%2, states %3")
            .arg(form.width())
            .arg(form.height())
            .arg(form.windowHandle()->windowStates().toInt());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(form.size() == support::kClientSize &&
                                  form.windowHandle()->windowStates() == Qt::WindowNoState,
                              qPrintable(seen()), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(ClientOnScreen(form) != QPoint(-1, -1),
                              "the window not seen on the screen at its size", 3000);
    // The limits come back with the first picture at the size, a moment
    // after the size itself.
    QTRY_COMPARE_WITH_TIMEOUT(form.minimumSize(), form.maximumSize(), 3000);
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
    QTRY_VERIFY2_WITH_TIMEOUT((client = ClientOnScreen(form)) != QPoint(-1, -1),
                              "the window never seen on the screen", 3000);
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
    QTRY_VERIFY_WITH_TIMEOUT(slider->isSliderDown(), 3000);
    QTRY_VERIFY2_WITH_TIMEOUT(tipError() <= 2, qPrintable(QString::number(tipError())), 3000);
    for (int i = 0; i < 60 && slider->value() < 18; ++i) {
        at += QPoint(2, 0);
        QVERIFY(MoveTo(at));
        QTRY_VERIFY_WITH_TIMEOUT(
            thumbOnScreen().center().x() >= at.x() - 6 || slider->value() >= 18, 2000);
    }
    QVERIFY(slider->value() >= 18);
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel*>(QStringLiteral("tip"))->text(),
                              slider->tipText(), 2000);
    int error = INT_MAX;
    QTRY_VERIFY2_WITH_TIMEOUT((error = tipError()) <= 2,
                              qPrintable(QStringLiteral("tip %1 px from the thumb").arg(error)),
                              3000);
    qInfo("tip at the end of the drag: %d px from the thumb's middle", error);
    QVERIFY(support::Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(!slider->isTipShowing(), 3000);
}

RAVOLT_TEST_MAIN(CompositorTest)
#include "compositor_test.moc"
