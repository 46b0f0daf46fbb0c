// The decimal separator comes from the user's locale, end to end. CTest runs
// this under a point locale and under a comma locale, and names the separator
// it expects in RAVOLT_TEST_SEPARATOR.
#include <QLocale>
#include <QTest>

#include "window_test_support.h"

class LocaleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void fractionalTempoUsesTheLocalesSeparator();
    void otherSeparatorIsNotANumber();

  private:
    QString m_separator;
    QString m_other;
};

void LocaleTest::initTestCase()
{
    m_separator = qEnvironmentVariable("RAVOLT_TEST_SEPARATOR");
    QVERIFY2(m_separator == QStringLiteral(".") || m_separator == QStringLiteral(","),
             "set RAVOLT_TEST_SEPARATOR to . or ,");
    QCOMPARE(QLocale::system().decimalPoint(), m_separator);
    m_other = m_separator == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
}

void LocaleTest::fractionalTempoUsesTheLocalesSeparator()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QCOMPARE(form.Label4->text(),
             QStringLiteral("Rate: 1%1").arg(m_separator) + QStringLiteral("5x"));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("1%1").arg(m_separator) + QStringLiteral("5"));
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
    QTest::keyClicks(form.txt_BPM, m_other + QStringLiteral("5"));
    QCOMPARE(form.Label1->text(), forOne);
}

RAVOLT_TEST_MAIN(LocaleTest)
#include "locale_test.moc"
