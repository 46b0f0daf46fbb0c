// The decimal separator comes from the user's locale, end to end, and the
// digits of every script are digits in every locale. CTest runs this under a
// point locale, a comma locale and a locale whose separator is the Arabic
// U+066B, and names the separator it expects in RAVOLT_TEST_SEPARATOR. On an
// X server of its own it also types with the number row of Persian and
// Arabic keyboard layouts, through the X server as a keyboard does.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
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
    void separatorIsDrawnWithARealGlyph();
    void digitsOfOtherScriptsReplaceTheResult_data();
    void digitsOfOtherScriptsReplaceTheResult();
    void numberRowOfTheLayoutGivesTheFigures_data();
    void numberRowOfTheLayoutGivesTheFigures();
    void cleanup();

  private:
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

void LocaleTest::numberRowOfTheLayoutGivesTheFigures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("keys"); // xdotool commands, by key code
    QTest::addColumn<QString>("shown");
    // Key codes as the X server numbers the keys: 10, 11 and 19 are 1, 2 and
    // 0 of the number row, 108 the right Alt key (AltGr).
    const QStringList oneTwoZero{QStringLiteral("key"), QStringLiteral("10"), QStringLiteral("11"),
                                 QStringLiteral("19")};
    QTest::newRow("Persian") << QStringLiteral("ir") << QString() << oneTwoZero
                             << QStringLiteral("\u06F1\u06F2\u06F0");
    QTest::newRow("Arabic, Eastern Arabic numerals")
        << QStringLiteral("ara") << QStringLiteral("digits") << oneTwoZero
        << QStringLiteral("\u0661\u0662\u0660");
    QTest::newRow("Arabic, AltGr held")
        << QStringLiteral("ara") << QString()
        << (QStringList{QStringLiteral("keydown"), QStringLiteral("108")} + oneTwoZero +
            QStringList{QStringLiteral("keyup"), QStringLiteral("108")})
        << QStringLiteral("\u0661\u0662\u0660");
}

// Real key presses through the X server under the layout a Persian or an
// Arabic user has: what the box shows is the layout's digits, and the result
// is that of the tempo 120.
void LocaleTest::numberRowOfTheLayoutGivesTheFigures()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
    QVERIFY(m_keymapDir.isValid());
    m_savedKeymap = m_keymapDir.filePath(QStringLiteral("saved.xkb"));
    QVERIFY2(
        support::RunTool(QStringLiteral("xkbcomp"),
                         {QStringLiteral("-xkb"), qEnvironmentVariable("DISPLAY"), m_savedKeymap}),
        "xkbcomp could not read the keymap");

    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
    const QString forSixty = form.Label1->text();
    QVERIFY(!forSixty.isEmpty());
    form.txt_BPM->selectAll();
    QVERIFY2(Setxkbmap(layout, variant), "setxkbmap failed");
    QVERIFY(support::Xdotool(keys));
    QTRY_COMPARE(form.txt_BPM->text(), shown);
    QCOMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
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
