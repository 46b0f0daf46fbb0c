// Context menus open where the pointer is, as the window system shows
// them: a real right click (xdotool), and the menu found in a picture of the
// screen (ImageMagick's import). CTest runs this on a private Xvfb and under
// a private weston whose output is a window on Xvfb.
#include <QHash>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>

#include "pointer_on_screen.h"
#include "prompt_waits.h"
#include "window_test_support.h"

class MenuPositionTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void rightClickOpensTheMenuAtThePointer_data();
    void rightClickOpensTheMenuAtThePointer();
};

namespace {

using namespace onscreen;

// Where `part` is on `screen`, pixel for pixel but for those that a
// compositor's pointer at `pointer` may cover; an invalid point if nowhere.
QPoint FindPicture(const QImage& screen, const QImage& part, QPoint pointer)
{
    const QRect sprite(pointer - QPoint(4, 4), QSize(40, 40));
    int left = 0, top = 0;
    const auto covered = [&](int x, int y) { return sprite.contains(left + x, top + y); };
    // Pixels of another colour than the most common one, tried first: most
    // places on the screen fail on one of them at once.
    QHash<QRgb, int> counts;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x)
            ++counts[part.pixel(x, y)];
    }
    const QRgb common = std::max_element(counts.cbegin(), counts.cend()).key();
    QList<QPoint> telling;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (part.pixel(x, y) != common)
                telling.append({x, y});
        }
    }
    QList<QPoint> samples;
    for (qsizetype i = 0; i < telling.size(); i += std::max<qsizetype>(1, telling.size() / 32))
        samples.append(telling.at(i));
    const auto matches = [&] {
        for (const QPoint& p : samples) {
            if (!covered(p.x(), p.y()) && screen.pixel(left + p.x(), top + p.y()) != part.pixel(p))
                return false;
        }
        for (int y = 0; y < part.height(); ++y) {
            const auto* want = reinterpret_cast<const QRgb*>(part.constScanLine(y));
            const auto* have = reinterpret_cast<const QRgb*>(screen.constScanLine(top + y)) + left;
            for (int x = 0; x < part.width(); ++x) {
                if (have[x] != want[x] && !covered(x, y))
                    return false;
            }
        }
        return true;
    };
    for (top = 0; top + part.height() <= screen.height(); ++top) {
        for (left = 0; left + part.width() <= screen.width(); ++left) {
            if (matches())
                return {left, top};
        }
    }
    return {-1, -1};
}

} // namespace

void MenuPositionTest::initTestCase()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        QSKIP("needs an X server, or weston on one");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
    QVERIFY2(!Screen().isNull(), "ImageMagick's import cannot read the screen");
}

// The next test finds its window by the tempo box's colour.
void MenuPositionTest::cleanup()
{
    QVERIFY2(QTest::qWaitFor([] { return Find(Screen(), kTempoBox).isEmpty(); }, 3000),
             "the last window is still on the screen after 3 s");
}

void MenuPositionTest::rightClickOpensTheMenuAtThePointer_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("at"); // in the control, from its top left
    QTest::newRow("tempo box, its middle") << "txt_BPM" << QPoint(-1, -1);
    QTest::newRow("tempo box, near its left end") << "txt_BPM" << QPoint(4, 6);
    QTest::newRow("result, its first line") << "Label1" << QPoint(10, 6);
    QTest::newRow("result, its last line") << "Label1" << QPoint(30, -6);
}

void MenuPositionTest::rightClickOpensTheMenuAtThePointer()
{
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    Form1 form;
    // Away from the screen's corner, where an X server without a window
    // manager would put it: a menu placed by the window's own coordinates
    // rather than the screen's would then open there, and not at the pointer.
    form.move(300, 200);
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QWidget* widget = form.findChild<QWidget*>(control);
    QVERIFY(widget);
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    if (at.y() < 0)
        at.ry() += widget->height();
    // Reading the screen takes a while: waits that read it go by the clock,
    // where QTRY's count of its steps would take the reading as no time.
    QPoint client;
    QVERIFY2(
        QTest::qWaitFor([&] { return (client = ClientOnScreen(form)) != QPoint(-1, -1); }, 3000),
        "the window is not on the screen after 3 s");
    const QPoint pointer = client + widget->mapTo(&form, at);
    QVERIFY2(PointAt(widget, pointer), "the pointer did not reach the control in 3 s");
    QSignalSpy copied(&form, &Form1::resultCopied);
    QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QMenu* menu = nullptr;
    WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
    if (control == QLatin1String("Label1")) {
        // The click that opened the menu chose nothing; its one entry is
        // highlighted once the button is up, for a reader to say.
        WAIT_VERIFY(menu->activeAction() && menu->activeAction()->text() == QLatin1String("Copy"),
                    "Copy highlighted");
        QCOMPARE(copied.count(), 0);
    }
    const QImage picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPoint seen(-1, -1);
    QVERIFY2(QTest::qWaitFor(
                 [&] { return (seen = FindPicture(Screen(), picture, pointer)) != QPoint(-1, -1); },
                 3000),
             "the menu is nowhere on the screen after 3 s");
    QVERIFY2((seen - pointer).manhattanLength() <= 2,
             qPrintable(QStringLiteral("the menu opened at %1,%2 with the pointer at %3,%4")
                            .arg(seen.x())
                            .arg(seen.y())
                            .arg(pointer.x())
                            .arg(pointer.y())));
    QTest::keyClick(menu, Qt::Key_Escape);
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
}

RAVOLT_TEST_MAIN(MenuPositionTest)
#include "menu_position_test.moc"
