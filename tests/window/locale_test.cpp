// The decimal separator comes from the user's locale, end to end. CTest runs
// this under a point locale, a comma locale and a locale whose separator is
// the Arabic U+066B, and names the separator it expects in
// RAVOLT_TEST_SEPARATOR.
#include <QGlyphRun>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRawFont>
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

  private:
    QString m_separator;
    QString m_other;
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

RAVOLT_TEST_MAIN(LocaleTest)
#include "locale_test.moc"
