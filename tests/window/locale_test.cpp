// The decimal separator comes from the user's locale, end to end, and the
// digits of every script are digits in every locale. CTest runs this under a
// point locale, a comma locale and locales whose separator is the Arabic
// U+066B, and names the separator it expects in RAVOLT_TEST_SEPARATOR. On an
// X server of its own it also types with the number row and the keypad of
// Persian, Arabic and Pashto keyboard layouts, through the X server as a
// keyboard does.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include "window_test_support.h"

class LocaleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void fractionalTempoUsesTheLocalesSeparator();
    void otherSeparatorIsNotANumber();
    void separatorKeysOfTheKeyboard_data();
    void separatorKeysOfTheKeyboard();
    void separatorIsDrawnWithARealGlyph();
    void digitsOfOtherScriptsReplaceTheResult_data();
    void digitsOfOtherScriptsReplaceTheResult();
    void keysOfTheLayoutGiveTheFigures_data();
    void keysOfTheLayoutGiveTheFigures();
    void cleanup();

  private:
    bool ownSeparator() const { return m_separator == QStringLiteral("\u066b"); }
    bool saveKeymap();

    QString m_separator;
    QString m_other;
    QTemporaryDir m_keymapDir;
    QString m_savedKeymap; // the X server's keymap before a test changed it
};

void LocaleTest::initTestCase()
{
    m_separator = qEnvironmentVariable("RAVOLT_TEST_SEPARATOR");
    QVERIFY2(m_separator == QStringLiteral(".") || m_separator == QStringLiteral(",") ||
                 m_separator == QStringLiteral("\u066b"),
             "set RAVOLT_TEST_SEPARATOR to ., , or \u066b");
    QCOMPARE(QLocale::system().decimalPoint(), m_separator);
    // Where the separator is U+066B, the locale groups with U+066C, which no
    // one takes for a point: a typed point can only be the separator there.
    if (ownSeparator())
        QCOMPARE(QLocale::system().groupSeparator(), QStringLiteral("\u066c"));
    m_other = m_separator == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
}

void LocaleTest::fractionalTempoUsesTheLocalesSeparator()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QCOMPARE(form.Label4->text(),
             QStringLiteral("Rate: 1%1").arg(m_separator) + QStringLiteral("5x"));
    support::TypeCharacters(form.txt_BPM,
                            QStringLiteral("1%1").arg(m_separator) + QStringLiteral("5"));
    QString expected =
        QStringLiteral("Ravolt:\n4th notes: 0.025\n8th notes: 0.05\n12th notes: 0.075\n"
                       "16th notes: 0.1\n24th notes: 0.15\n32th notes: 0.2\n"
                       "64th notes: 0.4");
    expected.replace(QLatin1Char('.'), m_separator);
    QCOMPARE(form.Label1->text(), expected);
}

void LocaleTest::otherSeparatorIsNotANumber()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("1"));
    const QString forOne = form.Label1->text();
    support::TypeCharacters(form.txt_BPM, m_other + QStringLiteral("5"));
    QCOMPARE(form.Label1->text(), forOne);
}

void LocaleTest::separatorKeysOfTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("shown"); // after 1, the key, 5
    QTest::addColumn<bool>("read");     // as 1.5; if not, the figures for 1 stay
    const auto row = [](const char* name, Qt::Key key, bool keypad, const QString& shown,
                        bool read) { QTest::newRow(name) << int(key) << keypad << shown << read; };
    // The keypad's decimal key sends a point (KP_Decimal) or, under some
    // layouts, a comma (KP_Separator).
    if (ownSeparator()) {
        row("keypad point", Qt::Key_Period, true, QStringLiteral("1\u066b5"), true);
        row("keypad comma", Qt::Key_Comma, true, QStringLiteral("1\u066b5"), true);
        row("point", Qt::Key_Period, false, QStringLiteral("1.5"), true);
    } else if (m_separator == QStringLiteral(".")) {
        row("keypad point", Qt::Key_Period, true, QStringLiteral("1.5"), true);
        row("keypad comma", Qt::Key_Comma, true, QStringLiteral("1,5"), false);
        row("point", Qt::Key_Period, false, QStringLiteral("1.5"), true);
    } else {
        row("keypad point", Qt::Key_Period, true, QStringLiteral("1.5"), false);
        row("keypad comma", Qt::Key_Comma, true, QStringLiteral("1,5"), true);
        row("point", Qt::Key_Period, false, QStringLiteral("1.5"), false);
    }
}

// A user of a locale with a separator of its own types it from the keypad's
// decimal key, or types the point that the keyboard's main keys have; both
// give the figures of the same tempo, written with the locale's separator.
// The point and comma locales take the keys as they come.
void LocaleTest::separatorKeysOfTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, shown);
    QFETCH(bool, read);

    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("1"));
    const QString forOne = form.Label1->text();
    const QString text = key == Qt::Key_Period ? QStringLiteral(".") : QStringLiteral(",");
    const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(form.txt_BPM, &press);
    QApplication::sendEvent(form.txt_BPM, &release);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("5"));
    QCOMPARE(form.txt_BPM->text(), shown);
    QCOMPARE(
        form.Label1->text(),
        read ? support::CoreResult(10, QStringLiteral("1%1").arg(m_separator) + QStringLiteral("5"),
                                   m_separator)
             : forOne);
}

namespace {

// The text as the window's font system draws it: the glyph runs of the
// fonts actually used, the fallback included.
QList<QGlyphRun> Runs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

QImage Drawn(const QString& text, const QFont& font)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

// Every figure, the rate caption and the tempo box write the separator; in a
// font that lacks it, it would be a box. Each glyph comes from a font that
// has the character, and the separator does not look like the missing-glyph
// box that U+FFFF, which no font has, is drawn as.
void LocaleTest::separatorIsDrawnWithARealGlyph()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QVERIFY(form.Label4->text().contains(m_separator));
    for (QWidget* w : std::initializer_list<QWidget*>{form.Label4, form.Label1, form.txt_BPM}) {
        for (const QGlyphRun& run : Runs(form.Label4->text(), w->font())) {
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0, qPrintable(w->objectName() + QStringLiteral(": ") +
                                                run.rawFont().familyName()));
        }
        const QRawFont separatorFont = Runs(m_separator, w->font()).value(0).rawFont();
        QVERIFY2(separatorFont.supportsCharacter(m_separator.at(0)),
                 qPrintable(separatorFont.familyName()));
        QVERIFY(Drawn(m_separator, w->font()) != Drawn(QStringLiteral("\uffff"), w->font()));
    }
    // The layout's metrics stay those of its own face.
    QCOMPARE(Runs(QStringLiteral("1"), form.Label4->font()).value(0).rawFont().familyName(),
             QFontInfo(form.Label4->font()).family());
}

void LocaleTest::digitsOfOtherScriptsReplaceTheResult_data()
{
    QTest::addColumn<QString>("typed"); // '.' stands for the locale's separator
    QTest::addColumn<bool>("byInputMethod");
    QTest::addColumn<QString>("ascii"); // the same tempo in ASCII digits
    QTest::newRow("Persian digits")
        << QStringLiteral("\u06F1\u06F2\u06F0") << false << QStringLiteral("120");
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("\u0661\u0662\u0660") << false << QStringLiteral("120");
    QTest::newRow("full-width digits from an input method")
        << QStringLiteral("\uFF11\uFF12\uFF10") << true << QStringLiteral("120");
    QTest::newRow("Persian fraction")
        << QStringLiteral("\u06F7\u06F2.\u06F5") << false << QStringLiteral("72.5");
    QTest::newRow("mixed scripts")
        << QStringLiteral("\u06F1\u06620") << false << QStringLiteral("120");
    QTest::newRow("four-byte digits from an input method")
        << QStringLiteral("\U0001D7F7\U0001D7F8\U0001D7F6") << true << QStringLiteral("120");
}

// A result for an earlier tempo must not stay beside digits of another
// script: they give the figures of the same tempo in ASCII, written in ASCII.
void LocaleTest::digitsOfOtherScriptsReplaceTheResult()
{
    QFETCH(QString, typed);
    QFETCH(bool, byInputMethod);
    QFETCH(QString, ascii);
    typed.replace(QLatin1Char('.'), m_separator);
    ascii.replace(QLatin1Char('.'), m_separator);

    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
    const QString forSixty = form.Label1->text();
    QVERIFY(!forSixty.isEmpty());
    form.txt_BPM->selectAll();
    if (byInputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(form.txt_BPM, &commit);
    } else {
        support::TypeCharacters(form.txt_BPM, typed);
    }
    QCOMPARE(form.txt_BPM->text(), typed);
    QCOMPARE(form.Label1->text(), support::CoreResult(10, ascii, m_separator));
}

namespace {

bool Setxkbmap(const QString& layout, const QString& variant)
{
    return support::RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout,
                                                          QStringLiteral("-variant"), variant});
}

} // namespace

void LocaleTest::keysOfTheLayoutGiveTheFigures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("before");   // typed and selected first, for the keys to replace
    QTest::addColumn<QStringList>("keys"); // xdotool commands, by key code
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");
    const auto keys = [](std::initializer_list<const char*> codes) {
        QStringList out{QStringLiteral("key")};
        for (const char* code : codes)
            out << QString::fromLatin1(code);
        return out;
    };
    const auto row = [](const char* name, const char* layout, const char* variant,
                        const QString& before, const QStringList& typed, const QString& shown,
                        const QString& result) {
        QTest::newRow(name) << QString::fromLatin1(layout) << QString::fromLatin1(variant) << before
                            << typed << shown << result;
    };

    // The number row under the layout a Persian or an Arabic user has: the
    // box shows the layout's digits, and the result is that of the tempo 120.
    // Key codes as the X server numbers the keys: 10, 11 and 19 are 1, 2 and
    // 0 of the number row, 108 the right Alt key (AltGr).
    const QStringList oneTwoZero = keys({"10", "11", "19"});
    const QString sixty = QStringLiteral("60");
    const QString for120 = QString::fromLatin1(support::kResultFor120);
    row("Persian", "ir", "", sixty, oneTwoZero, QStringLiteral("\u06F1\u06F2\u06F0"), for120);
    row("Arabic, Eastern Arabic numerals", "ara", "digits", sixty, oneTwoZero,
        QStringLiteral("\u0661\u0662\u0660"), for120);
    row("Arabic, AltGr held", "ara", "", sixty,
        QStringList{QStringLiteral("keydown"), QStringLiteral("108")} + oneTwoZero +
            QStringList{QStringLiteral("keyup"), QStringLiteral("108")},
        QStringLiteral("\u0661\u0662\u0660"), for120);

    // The separator keys a user of the layout has, typed into an empty box:
    // the box shows the tempo 1.5 as the layout types it, and the result is
    // that of 1.5 where the locale reads the separator, else that of 1.
    // Key codes: 10 and 14 are 1 and 5 of the number row, 60 the period key,
    // 50 the left Shift; 87, 84 and 91 are the keypad's 1, 5 and decimal
    // key, which give 1, 5 and KP_Decimal (or KP_Separator) with NumLock
    // (77) on, and NumLock goes off again after them.
    const QStringList period = keys({"10", "60", "14"});
    const QStringList shiftedPeriod =
        keys({"10"}) +
        QStringList{QStringLiteral("keydown"), QStringLiteral("50"),    QStringLiteral("key"),
                    QStringLiteral("60"),      QStringLiteral("keyup"), QStringLiteral("50")} +
        keys({"14"});
    const QStringList keypad = keys({"77", "87", "91", "84", "77"});
    const QString read = support::CoreResult(
        10, QStringLiteral("1") + m_separator + QStringLiteral("5"), m_separator);
    const QString notRead = support::CoreResult(10, QStringLiteral("1"), m_separator);
    if (ownSeparator()) {
        // The point of the main keys, as each layout has it, among the
        // layout's digits or ASCII ones.
        row("Persian, period key", "ir", "", {}, period, QStringLiteral("\u06F1.\u06F5"), read);
        row("Arabic, Shift and the period key", "ara", "", {}, shiftedPeriod, QStringLiteral("1.5"),
            read);
        row("Arabic, Eastern Arabic numerals, Shift and the period key", "ara", "digits", {},
            shiftedPeriod, QStringLiteral("\u0661.\u0665"), read);
        row("Pashto, Shift and the period key", "af", "ps", {}, shiftedPeriod,
            QStringLiteral("\u06F1.\u06F5"), read);
        // The keypad's decimal key types the locale's separator.
        row("Persian, keypad", "ir", "", {}, keypad, QStringLiteral("1\u066b5"), read);
        row("Arabic, keypad", "ara", "", {}, keypad, QStringLiteral("1\u066b5"), read);
        row("Pashto, keypad", "af", "ps", {}, keypad, QStringLiteral("1\u066b5"), read);
        // The Persian keypad writes Persian digits and U+066B itself.
        row("Persian keypad", "ir", "pes_keypad", {}, keypad, QStringLiteral("\u06F1\u066b\u06F5"),
            read);
    } else if (m_separator == QStringLiteral(".")) {
        row("US, period key", "us", "", {}, period, QStringLiteral("1.5"), read);
        row("US, keypad", "us", "", {}, keypad, QStringLiteral("1.5"), read);
        row("Persian, keypad", "ir", "", {}, keypad, QStringLiteral("1.5"), read);
    } else {
        // A comma locale reads its comma alone, whatever the key.
        row("German, keypad", "de", "", {}, keypad, QStringLiteral("1,5"), read);
        row("German, period key", "de", "", {}, period, QStringLiteral("1.5"), notRead);
        row("Persian, keypad", "ir", "", {}, keypad, QStringLiteral("1.5"), notRead);
    }
}

// Real key presses through the X server, as a keyboard under the layout
// sends them.
void LocaleTest::keysOfTheLayoutGiveTheFigures()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, result);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
    QVERIFY2(saveKeymap(), "xkbcomp could not read the keymap");

    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    if (!before.isEmpty()) {
        QTest::keyClicks(form.txt_BPM, before);
        QVERIFY(!form.Label1->text().isEmpty());
        form.txt_BPM->selectAll();
    }
    QVERIFY2(Setxkbmap(layout, variant), "setxkbmap failed");
    QVERIFY(support::Xdotool(keys));
    QTRY_COMPARE(form.txt_BPM->text(), shown);
    QCOMPARE(form.Label1->text(), result);
}

bool LocaleTest::saveKeymap()
{
    if (!m_keymapDir.isValid())
        return false;
    m_savedKeymap = m_keymapDir.filePath(QStringLiteral("saved.xkb"));
    return support::RunTool(
        QStringLiteral("xkbcomp"),
        {QStringLiteral("-xkb"), qEnvironmentVariable("DISPLAY"), m_savedKeymap});
}

// Gives the X server back the keymap it had, whatever the test did to it.
void LocaleTest::cleanup()
{
    if (m_savedKeymap.isEmpty())
        return;
    const bool restored = support::RunTool(QStringLiteral("xkbcomp"),
                                           {m_savedKeymap, qEnvironmentVariable("DISPLAY")});
    m_savedKeymap.clear();
    QVERIFY2(restored, "xkbcomp could not restore the keymap");
}

RAVOLT_TEST_MAIN(LocaleTest)
#include "locale_test.moc"
