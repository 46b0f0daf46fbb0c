// The window's colours as the X server holds them, read back with
// ImageMagick's import: what a user sees, not Qt's own picture of the
// window. The colours here are written out again rather than taken from the
// layout table, so that a wrong colour there shows.
#include <QCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "prompt_waits.h"
#include "screen.h"
#include "window_test_support.h"

class ScreenColoursTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void colours_data();
    void colours();
    void highlights_data();
    void highlights();
    void menuEntries_data();
    void menuEntries();

  private:
    QImage m_shot; // the window with a tempo typed, as the server shows it
    QMap<QString, QRect> m_places;
};

namespace {

const QRgb kWindow = qRgb(241, 205, 0);
const QRgb kBand = qRgb(255, 255, 0);
const QRgb kBandEdge = qRgb(255, 0, 0);
const QRgb kMaroon = qRgb(128, 0, 0);
const QRgb kRed = qRgb(192, 0, 0);
const QRgb kTempoBack = qRgb(255, 128, 0);
const QRgb kTempoText = qRgb(255, 255, 0);
const QRgb kUpperLine = qRgb(255, 255, 0);
const QRgb kLowerLine = qRgb(255, 224, 81);
// What the program's style sets for a selection and a highlighted menu
// entry: the blue and the white of Qt's own light palette.
const QRgb kHighlight = qRgb(0x30, 0x8c, 0xc6);
const QRgb kHighlightedText = qRgb(255, 255, 255);
const QRgb kMenu = qRgb(255, 255, 255);             // a menu's ground: the palette's base
const QRgb kEntry = qRgb(0, 0, 0);                  // an entry one can choose
const QRgb kDisabledEntry = qRgb(0xbe, 0xbe, 0xbe); // one that is not offered

// The colour most pixels of `area` have: a control's or a label's ground.
QRgb Ground(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) & RGB_MASK];
    QRgb most = 0;
    int best = -1;
    for (const auto& [colour, count] : counts) {
        if (count > best) {
            most = colour;
            best = count;
        }
    }
    return most | 0xff000000u;
}

// How many pixels of `area` are exactly `colour`: text drawn in a colour has
// the full colour wherever a stroke covers a whole pixel.
int Count(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
    return n;
}

// Whether `pixel` shows `ink` drawn over `ground` at a coverage of at least
// a half. Text is smoothed, so a thin stroke may cover no pixel
// wholly; a pixel blended from the two has each channel the same fraction of
// the way from the ground to the ink, which another ink colour could give only
// by chance. Channels in which the two are close say nothing of the fraction.
bool Blended(QRgb pixel, QRgb ground, QRgb ink)
{
    const int p[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int g[] = {qRed(ground), qGreen(ground), qBlue(ground)};
    const int f[] = {qRed(ink), qGreen(ink), qBlue(ink)};
    double low = 2, high = -1;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(f[c] - g[c]) < 40) {
            if (std::abs(p[c] - g[c]) > 40)
                return false; // moved in a channel the ink does not move
            continue;
        }
        const double fraction = double(p[c] - g[c]) / (f[c] - g[c]);
        low = std::min(low, fraction);
        high = std::max(high, fraction);
    }
    return low >= 0.5 && high <= 1.05 && high - low <= 0.05;
}

// How many pixels of `area` do.
int Inked(const QImage& image, const QRect& area, QRgb ground, QRgb ink)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Blended(image.pixel(x, y), ground, ink);
    return n;
}

QString Name(QRgb c) { return QColor(c).name(); }

// The smallest rectangle that holds every pixel of `colour` in `image`.
QRect Bounds(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Text in `ink` on the highlight, within the highlight: the box's white
// frame beside it is no text.
int InkedOnHighlight(const QImage& image, QRgb ink)
{
    return Inked(image, Bounds(image, kHighlight), kHighlight, ink);
}

// `area` of the screen, in the screen's coordinates, as the X server holds
// it, read again until `drawn` says it shows what it waits for or 3 s have
// passed; the last read either way. Each read takes a screenshot, so the
// wait goes by the clock.
QImage ScreenWhen(const QRect& area, const std::function<bool(const QImage&)>& drawn)
{
    QImage seen;
    (void)screen::When([&](const QImage& shot) {
        seen = shot.copy(area);
        return drawn(seen);
    });
    return seen;
}

} // namespace

void ScreenColoursTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("reads an X server's pixels");
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    // Typed as a user types it, so that the tempo box and the result show text.
    QVERIFY(support::Xdotool({QStringLiteral("type"), QStringLiteral("120")}));
    WAIT_COMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
    // The result's last line is drawn: the frame after the typing.
    const QRect result = form.Label1->geometry();
    m_shot = screen::When(
        [&](const QImage& shot) {
            return shot.size() == support::kClientSize &&
                   Count(shot, result.adjusted(0, result.height() / 2, 0, 0), kRed) > 0;
        },
        screen::kDueMs, form.winId());
    const bool drawn = !m_shot.isNull();
    QVERIFY2(drawn, "waited 3000 ms for the result of 120 on the X server's screen");
    for (const char* name : {"Check1", "txt_BPM", "Label1", "Label2", "Label3", "Label4", "Label5"})
        m_places[QString::fromLatin1(name)] =
            form.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
}

void ScreenColoursTest::colours_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QRect>("area"); // in the client area; empty: the element's own place
    QTest::addColumn<QRgb>("ground");
    QTest::addColumn<QRgb>("ink");   // 0: none; else text drawn in it
    QTest::addColumn<bool>("solid"); // every pixel of `area` is the ground

    const QRect none;
    const int width = support::kClientSize.width();
    QTest::newRow("window") << "" << QRect(4, 160, 8, 60) << kWindow << QRgb(0) << true;
    QTest::newRow("heading band fill") << "" << QRect(0, 0, width, 39) << kBand << kRed << false;
    QTest::newRow("heading band edge")
        << "" << QRect(0, 39, width, 2) << kBandEdge << QRgb(0) << true;
    QTest::newRow("heading") << "Label3" << none << kBand << kRed << false;
    QTest::newRow("tempo label") << "Label2" << none << kWindow << kMaroon << false;
    QTest::newRow("tempo box") << "txt_BPM" << none << kTempoBack << kTempoText << false;
    QTest::newRow("rate label") << "Label4" << none << kWindow << kMaroon << false;
    QTest::newRow("reset box") << "Check1" << none << kWindow << kMaroon << false;
    QTest::newRow("upper line") << "" << QRect(0, 119, width, 2) << kUpperLine << QRgb(0) << true;
    QTest::newRow("result") << "Label1" << none << kWindow << kRed << false;
    QTest::newRow("lower line") << "" << QRect(0, 238, width, 1) << kLowerLine << QRgb(0) << true;
    QTest::newRow("credit") << "Label5" << none << kWindow << kMaroon << false;
}

void ScreenColoursTest::colours()
{
    QFETCH(QString, element);
    QFETCH(QRect, area);
    QFETCH(QRgb, ground);
    QFETCH(QRgb, ink);
    QFETCH(bool, solid);
    if (!element.isEmpty())
        area = m_places.value(element);
    QVERIFY(m_shot.rect().contains(area));

    QCOMPARE(Name(Ground(m_shot, area)), Name(ground));
    if (solid)
        QCOMPARE(Count(m_shot, area, ground), area.width() * area.height());
    if (ink)
        QVERIFY2(Inked(m_shot, area, ground, ink) >= 3,
                 qPrintable(QStringLiteral("no pixel of %1 in %2").arg(Name(ink), element)));
}

void ScreenColoursTest::highlights_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("a selected tempo") << "txt_BPM";
    QTest::newRow("the tempo box's menu, its first entry") << "tempoMenu";
    QTest::newRow("the result's menu, Copy") << "resultMenu";
}

// A selection and a highlighted menu entry as the screen shows them: the
// highlight's blue, with the text on it in white. The tempo box's caret,
// blinking or not, covers one column of the selection at most.
void ScreenColoursTest::highlights()
{
    QFETCH(QString, where);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(support::Xdotool({QStringLiteral("type"), QStringLiteral("120")}));
    WAIT_COMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
    QRect area; // on the screen
    QMenu* menu = nullptr;
    if (where == QLatin1String("txt_BPM")) {
        QVERIFY(support::Xdotool({QStringLiteral("key"), QStringLiteral("shift+Home")}));
        WAIT_COMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
        area = QRect(form.txt_BPM->mapToGlobal(QPoint(0, 0)), form.txt_BPM->size());
    } else {
        const bool tempo = where == QLatin1String("tempoMenu");
        QWidget* on = tempo ? static_cast<QWidget*>(form.txt_BPM) : form.Label1;
        const QPoint at = on->mapToGlobal(tempo ? on->rect().center() : QPoint(10, 6));
        QVERIFY(support::Xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        // The Menu key highlights the first entry the tempo box's menu
        // offers; a right click on the result, its Copy.
        QVERIFY(support::Xdotool(tempo
                                     ? QStringList{QStringLiteral("key"), QStringLiteral("Menu")}
                                     : QStringList{QStringLiteral("click"), QStringLiteral("3")}));
        WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
        QCOMPARE(menu->objectName(), where);
        WAIT_VERIFY(menu->activeAction(), "an entry highlighted");
        const QRect entry = menu->actionGeometry(menu->activeAction());
        area = QRect(menu->mapToGlobal(entry.topLeft()), entry.size());
    }
    // Half the area at least: of the three digits' box, or of the entry.
    const QFontMetrics digits(form.txt_BPM->font());
    const int enough = (menu ? area.width() * area.height()
                             : digits.horizontalAdvance(QStringLiteral("120")) * digits.height()) /
                       2;
    const QImage seen = ScreenWhen(area, [&](const QImage& image) {
        return Count(image, image.rect(), kHighlight) >= enough &&
               InkedOnHighlight(image, kHighlightedText) >= 3;
    });
    QVERIFY(!seen.isNull());
    const QString found = QStringLiteral("%1 pixels of %2, the most common colour %3")
                              .arg(Count(seen, seen.rect(), kHighlight))
                              .arg(Name(kHighlight), Name(Ground(seen, seen.rect())));
    QVERIFY2(Count(seen, seen.rect(), kHighlight) >= enough, qPrintable(found));
    QVERIFY2(InkedOnHighlight(seen, kHighlightedText) >= 3,
             qPrintable(QStringLiteral("no text in %1 on the highlight; %2")
                            .arg(Name(kHighlightedText), found)));
    if (menu) {
        QVERIFY(support::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    }
}

void ScreenColoursTest::menuEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QRgb>("ink");
    QTest::newRow("Paste, offered") << QLineEdit::tr("&Paste") << kEntry;
    QTest::newRow("Undo, not offered") << QLineEdit::tr("&Undo") << kDisabledEntry;
    QTest::newRow("Copy result, not offered") << QStringLiteral("Copy result") << kDisabledEntry;
}

// The entries of the empty tempo box's menu, none highlighted: a right
// click opens it under the pointer, which has not moved onto an entry.
void ScreenColoursTest::menuEntries()
{
    QFETCH(QString, entry);
    QFETCH(QRgb, ink);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    // Each row clicks a place of its own: two right clicks at one place
    // would make a double click, which opens no menu.
    static int row = 0;
    const QPoint at = form.txt_BPM->mapToGlobal(QPoint(20 + 20 * row++, 8));
    QVERIFY(support::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    WAIT_COMPARE(QCursor::pos(), at);
    QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QMenu* menu = nullptr;
    WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
    QAction* action = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text().section(QLatin1Char('\t'), 0, 0) == entry)
            action = a;
    }
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), ink == kEntry);
    QVERIFY(!menu->activeAction());
    const QRect geometry = menu->actionGeometry(action);
    const QRect area(menu->mapToGlobal(geometry.topLeft()), geometry.size());
    const QImage seen = ScreenWhen(area, [&](const QImage& image) {
        return Ground(image, image.rect()) == (kMenu | 0xff000000u) &&
               Inked(image, image.rect(), kMenu, ink) >= 3;
    });
    QVERIFY(!seen.isNull());
    QCOMPARE(Name(Ground(seen, seen.rect())), Name(kMenu));
    QVERIFY2(Inked(seen, seen.rect(), kMenu, ink) >= 3,
             qPrintable(QStringLiteral("no text in %1 in the entry").arg(Name(ink))));
    QVERIFY(support::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
}

RAVOLT_TEST_MAIN(ScreenColoursTest)
#include "screen_colours_test.moc"
