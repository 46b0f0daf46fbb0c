// The window looks the same under every desktop theme: CTest runs this with
// no theme, with a dark GTK theme and with KDE's Breeze Dark colours given
// to the application, and each run reads the window's pixels back.
#include <QDir>
#include <QMenu>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionButton>
#include <QTest>

#include "window_test_support.h"

class ThemeTest : public QObject {
    Q_OBJECT

  private slots:
    void theDesktopsPaletteIsTheOneAsked();
    void checkMarkStandsOut();
    void ticksKeepOneColour();
    void sameAsWithoutATheme_data();
    void sameAsWithoutATheme();
    void menusUseTheWindowsColours();
};

namespace {

// WCAG contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage Grab(Form1& form)
{
    QApplication::processEvents();
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect IndicatorRect(const Form1& form)
{
    QStyleOptionButton option;
    option.initFrom(form.Check1);
    const QRect r =
        form.Check1->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, form.Check1);
    return r.translated(form.Check1->pos());
}

// The colours found in a rectangle of the image, with how often each is seen.
QMap<QRgb, int> Colours(const QImage& image, const QRect& r)
{
    QMap<QRgb, int> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++seen[image.pixel(x, y)];
    return seen;
}

QString Name(QRgb rgb) { return QColor(rgb).name(); }

// The application's window colour as the desktop handed it over, before the
// program prepared the application.
QColor g_desktopWindowColour;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
Qt::ColorScheme g_desktopScheme = Qt::ColorScheme::Unknown;
#endif

} // namespace

// A run that asks for a dark theme gets one: were the theme plugin not to
// load, that run would look like the light one and prove nothing.
void ThemeTest::theDesktopsPaletteIsTheOneAsked()
{
    const bool gtkDark = qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("gtk3") &&
                         qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"));
    const bool breezeDark =
        qEnvironmentVariable("RAVOLT_TEST_PALETTE") == QLatin1String("breeze-dark");
    QCOMPARE(g_desktopWindowColour.lightness() < 128, gtkDark || breezeDark);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // GTK tells its colour scheme too, which the style may read besides the
    // palette.
    if (gtkDark)
        QCOMPARE(g_desktopScheme, Qt::ColorScheme::Dark);
#endif
}

// The mark against the box it sits in: the box's fill is its most common
// colour unchecked, the mark the colour furthest from it once checked.
void ThemeTest::checkMarkStandsOut()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    const QRect box = IndicatorRect(form).adjusted(2, 2, -2, -2); // inside the frame
    QVERIFY(form.Check1->isChecked());
    const QImage checked = Grab(form);
    form.Check1->setChecked(false);
    const QImage unchecked = Grab(form);

    const QMap<QRgb, int> fills = Colours(unchecked, box);
    const QRgb fill =
        std::max_element(fills.keyValueBegin(), fills.keyValueEnd(), [](auto a, auto b) {
            return a.second < b.second;
        })->first;
    double best = 1;
    QRgb mark = fill;
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            changed += checked.pixel(x, y) != unchecked.pixel(x, y);
            const double c = Contrast(QColor(checked.pixel(x, y)), QColor(fill));
            if (c > best) {
                best = c;
                mark = checked.pixel(x, y);
            }
        }
    }
    const QString seen = QStringLiteral("mark %1 on %2: %3:1, %4 pixels differ")
                             .arg(Name(mark), Name(fill))
                             .arg(best, 0, 'f', 2)
                             .arg(changed);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(best >= 4.5, qPrintable(seen));
    QVERIFY2(changed >= 9, qPrintable(seen)); // a 3x3 mark at least
}

// Below the groove only the window's colour and the ticks' one colour, and
// the same before the slider is first clicked, after it, and while held.
void ThemeTest::ticksKeepOneColour()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    const QRect s = form.Slider1->geometry();
    const QRect ticks(s.left(), s.bottom() - 5, s.width(), 6);
    const QRgb window = qRgb(241, 205, 0);
    const auto tickColours = [&] {
        QMap<QRgb, int> seen = Colours(Grab(form), ticks);
        seen.remove(window);
        return seen.keys();
    };
    const QList<QRgb> atStart = tickColours();
    QStringList names;
    for (QRgb c : atStart)
        names << Name(c);
    qInfo("ticks: %s", qPrintable(names.join(QLatin1Char(' '))));
    QVERIFY2(atStart.size() == 1, qPrintable(names.join(QLatin1Char(' '))));
    const QPoint thumb = support::ThumbCentre(form.Slider1);
    QTest::mousePress(form.Slider1, Qt::LeftButton, {}, thumb);
    QCOMPARE(tickColours(), atStart);
    QTest::mouseRelease(form.Slider1, Qt::LeftButton, {}, thumb);
    QCOMPARE(tickColours(), atStart);
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QCOMPARE(tickColours(), atStart);
}

void ThemeTest::sameAsWithoutATheme_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<bool>("reset");
    QTest::newRow("at start") << QString() << true;
    QTest::newRow("result shown, reset off") << QStringLiteral("120") << false;
}

// The light run saves what it sees; the themed runs must see the same
// pixels, every one of the client area. Without a saved picture (the light
// run itself) a few probes stand for it.
void ThemeTest::sameAsWithoutATheme()
{
    QFETCH(QString, tempo);
    QFETCH(bool, reset);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    form.Check1->setChecked(reset);
    const QImage image = Grab(form);
    QCOMPARE(image.size(), support::kClientSize);

    const QRect box = IndicatorRect(form);
    QCOMPARE(QColor(image.pixel(box.left() + 3, box.top() + 2)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(80, 57)), QColor(255, 128, 0)); // tempo box
    if (!tempo.isEmpty()) {
        const QMap<QRgb, int> result = Colours(image, form.Label1->geometry());
        QVERIFY(result.contains(qRgb(192, 0, 0))); // the result's red ink
    }

    const QString dir = qEnvironmentVariable("RAVOLT_THEME_PICTURES");
    if (dir.isEmpty())
        QSKIP("RAVOLT_THEME_PICTURES names no folder for the pictures");
    const QString file = QDir(dir).filePath(QStringLiteral("%1.png").arg(
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    const QString role = qEnvironmentVariable("RAVOLT_THEME_ROLE");
    if (role == QLatin1String("reference")) {
        QDir().mkpath(dir);
        QVERIFY(image.save(file));
        return;
    }
    const QImage reference(file);
    QVERIFY2(!reference.isNull(), qPrintable(QStringLiteral("no picture %1").arg(file)));
    const QImage light = reference.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != light.pixel(x, y) && differ++ == 0)
                first = QPoint(x, y);
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3: %4 "
                                                    "where the light run has %5")
                                         .arg(differ)
                                         .arg(first.x())
                                         .arg(first.y())
                                         .arg(Name(image.pixel(first)), Name(light.pixel(first)))));
}

// Menus are windows of their own and inherit no palette from the widget
// they open from: the result's menu and the tempo box's own.
void ThemeTest::menusUseTheWindowsColours()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    std::unique_ptr<QMenu> editMenu(form.txt_BPM->createEditMenu());
    QMenu resultMenu(&form);
    const QPalette expected = form.style()->standardPalette();
    for (QMenu* menu : {editMenu.get(), &resultMenu}) {
        for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                          QPalette::Highlight, QPalette::HighlightedText, QPalette::Button,
                          QPalette::ButtonText}) {
            QCOMPARE(menu->palette().color(QPalette::Active, role),
                     expected.color(QPalette::Active, role));
        }
    }
    // And that palette is Qt's own light one, not whatever it came to be.
    QCOMPARE(expected.color(QPalette::Window), QColor(0xef, 0xef, 0xef));
    QCOMPARE(expected.color(QPalette::Active, QPalette::Highlight), QColor(0x30, 0x8c, 0xc6));
    QCOMPARE(expected.color(QPalette::Inactive, QPalette::Highlight), QColor(0x30, 0x8c, 0xc6));
    QCOMPARE(expected.color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
}

// KDE's Breeze Dark, as its desktop integration hands it to an application
// before the program prepares it: the application's palette and the
// palettes of the classes it themes.
static void ApplyBreezeDarkIfAsked()
{
    if (qEnvironmentVariable("RAVOLT_TEST_PALETTE") != QLatin1String("breeze-dark"))
        return;
    QPalette p;
    const std::pair<QPalette::ColorRole, QRgb> colours[] = {
        {QPalette::Window, qRgb(42, 46, 50)},
        {QPalette::WindowText, qRgb(252, 252, 252)},
        {QPalette::Base, qRgb(27, 30, 32)},
        {QPalette::AlternateBase, qRgb(35, 38, 41)},
        {QPalette::Text, qRgb(252, 252, 252)},
        {QPalette::Button, qRgb(49, 54, 59)},
        {QPalette::ButtonText, qRgb(252, 252, 252)},
        {QPalette::Highlight, qRgb(61, 174, 233)},
        {QPalette::HighlightedText, qRgb(252, 252, 252)},
        {QPalette::ToolTipBase, qRgb(49, 54, 59)},
        {QPalette::ToolTipText, qRgb(252, 252, 252)},
        {QPalette::Light, qRgb(64, 70, 76)},
        {QPalette::Midlight, qRgb(54, 59, 64)},
        {QPalette::Mid, qRgb(34, 37, 40)},
        {QPalette::Dark, qRgb(25, 27, 29)},
        {QPalette::Shadow, qRgb(18, 20, 21)},
        {QPalette::Link, qRgb(29, 153, 243)},
    };
    for (const auto& [role, rgb] : colours)
        p.setColor(role, QColor(rgb));
    QApplication::setPalette(p);
    for (const char* className : {"QMenu", "QCheckBox", "QLineEdit", "QLabel", "QAbstractButton"})
        QApplication::setPalette(p, className);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ApplyBreezeDarkIfAsked();
    g_desktopWindowColour = QApplication::palette().color(QPalette::Window);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    g_desktopScheme = QGuiApplication::styleHints()->colorScheme();
#endif
    ravolt::PrepareApplication(app);
    ThemeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "theme_test.moc"
