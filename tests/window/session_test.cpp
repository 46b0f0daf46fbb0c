// Scripted sessions: what the window shows as a user types, drags and clicks.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "window_test_support.h"

using support::CoreResult;

class SessionTest : public QObject {
    Q_OBJECT

  private slots:
    void everyKeystrokeRecomputes();
    void resetShowsTheOldRateThenRateOne();
    void withoutResetEditsKeepTheRate();
    void deletingTheTempoEmptiesTheResult();
    void unreadableTempoKeepsTheResult_data();
    void unreadableTempoKeepsTheResult();
    void dragUpdatesWhileInProgress();
    void trackClickPagesAndRecomputes();
    void clickOnSliderThenTypingReplacesTheTempo();
    void togglingResetChangesNothingOnScreen();
    void tempoHoldsAtMostSixCharacters_data();
    void tempoHoldsAtMostSixCharacters();
};

void SessionTest::everyKeystrokeRecomputes()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QSignalSpy recomputes(&form, &Form1::recomputed);
    QStringList results;
    connect(&form, &Form1::recomputed, this, [&] { results << form.Label1->text(); });
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QCOMPARE(recomputes.count(), 3);
    QCOMPARE(results.at(0), CoreResult(10, QStringLiteral("1")));
    QCOMPARE(results.at(1), CoreResult(10, QStringLiteral("12")));
    QCOMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1x"));
}

void SessionTest::resetShowsTheOldRateThenRateOne()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));

    QStringList captions, results;
    connect(&form, &Form1::recomputed, this, [&] {
        captions << form.Label4->text();
        results << form.Label1->text();
    });
    QTest::keyClicks(form.txt_BPM, QStringLiteral("9"));
    QCOMPARE(captions, (QStringList{QStringLiteral("Rate: 1.5x"), QStringLiteral("Rate: 1x")}));
    QCOMPARE(results.at(0), CoreResult(15, QStringLiteral("9")));
    QCOMPARE(results.at(1), CoreResult(10, QStringLiteral("9")));
    QCOMPARE(form.Slider1->value(), 10);
    QCOMPARE(form.Slider1->tipText(), QStringLiteral("1x"));
}

void SessionTest::withoutResetEditsKeepTheRate()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(!form.Check1->isChecked());
    form.Slider1->setValue(15);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("0"));
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));
    QCOMPARE(form.Label1->text(),
             QStringLiteral("Ravolt:\n4th notes: 3\n8th notes: 6\n12th notes: 9\n"
                            "16th notes: 12\n24th notes: 18\n32th notes: 24\n"
                            "64th notes: 48"));
}

void SessionTest::deletingTheTempoEmptiesTheResult()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::mouseClick(form.Check1, Qt::LeftButton); // keep the rate below
    form.Slider1->setValue(7);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QVERIFY(!form.Label1->text().isEmpty());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
    QCOMPARE(form.txt_BPM->text(), QString());
    QCOMPARE(form.Label1->text(), QString());
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 0.7x"));
}

void SessionTest::unreadableTempoKeepsTheResult_data()
{
    QTest::addColumn<QString>("replace"); // the new whole text, or empty to append
    QTest::addColumn<QString>("append");
    QTest::newRow("letter after the number") << QString() << QStringLiteral("a");
    QTest::newRow("replaced by a lone blank") << QStringLiteral(" ") << QString();
    QTest::newRow("replaced by a lone minus") << QStringLiteral("-") << QString();
    QTest::newRow("replaced by a lone point") << QStringLiteral(".") << QString();
}

void SessionTest::unreadableTempoKeepsTheResult()
{
    QFETCH(QString, replace);
    QFETCH(QString, append);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("12"));
    const QString for12 = CoreResult(10, QStringLiteral("12"));
    QCOMPARE(form.Label1->text(), for12);
    if (!replace.isEmpty()) {
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.txt_BPM, replace);
        QCOMPARE(form.txt_BPM->text(), replace);
    }
    QTest::keyClicks(form.txt_BPM, append);
    QCOMPARE(form.Label1->text(), for12);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1x"));
}

void SessionTest::dragUpdatesWhileInProgress()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    TipSlider* slider = form.Slider1;
    QSignalSpy scrolls(slider, &TipSlider::Scroll);
    QSignalSpy changes(slider, &TipSlider::Change);

    QPoint at = support::ThumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QVERIFY(slider->isSliderDown());
    QVERIFY(slider->isTipShowing());
    QCOMPARE(slider->tipText(), QStringLiteral("1x"));

    // Steps of a few pixels until the thumb has moved three positions.
    int steps = 0;
    while (slider->value() < 13 && steps++ < 100) {
        at += QPoint(2, 0);
        QTest::mouseMove(slider, at);
        QVERIFY(slider->isSliderDown());
        const QString rate = QString::number(slider->value() / 10.0);
        QCOMPARE(form.Label4->text(), QStringLiteral("Rate: %1x").arg(rate));
        QCOMPARE(slider->tipText(), QStringLiteral("%1x").arg(rate));
        QCOMPARE(form.Label1->text(), CoreResult(slider->value(), QStringLiteral("120")));
        QVERIFY(slider->isTipShowing());
    }
    QCOMPARE(slider->value(), 13);
    QCOMPARE(scrolls.count(), 3);
    QCOMPARE(changes.count(), 0);
    // The tip sits beside the thumb, whose middle it is centred over.
    const QWidget* tip = form.findChild<QWidget*>(QStringLiteral("tip"));
    QVERIFY(tip);
    const QPoint thumbTop = slider->mapToGlobal(slider->thumbRect().center());
    QVERIFY(qAbs(tip->mapToGlobal(tip->rect().center()).x() - thumbTop.x()) <= 1);

    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    QVERIFY(!slider->isTipShowing());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.3x"));
}

void SessionTest::trackClickPagesAndRecomputes()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
    QSignalSpy changes(form.Slider1, &TipSlider::Change);
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));
    QCOMPARE(form.Label1->text(), CoreResult(15, QStringLiteral("60")));
    QVERIFY(!form.Slider1->isTipShowing());
}

void SessionTest::clickOnSliderThenTypingReplacesTheTempo()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QVERIFY(form.txt_BPM->hasFocus());
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("90"));
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("90"));
    QCOMPARE(form.Label1->text(), CoreResult(10, QStringLiteral("90")));
}

void SessionTest::togglingResetChangesNothingOnScreen()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("100"));
    const QString result = form.Label1->text();
    const QString caption = form.Label4->text();
    QSignalSpy recomputes(&form, &Form1::recomputed);
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(form.Check1->isChecked());
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(recomputes.count(), 0);
    QCOMPARE(form.Label1->text(), result);
    QCOMPARE(form.Label4->text(), caption);
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("100"));
}

void SessionTest::tempoHoldsAtMostSixCharacters_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");
    QTest::newRow("typed") << false << QStringLiteral("1234567") << QStringLiteral("123456");
    QTest::newRow("pasted") << true << QStringLiteral("98765432") << QStringLiteral("987654");
}

void SessionTest::tempoHoldsAtMostSixCharacters()
{
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, kept);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(form.txt_BPM, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(form.txt_BPM, input);
    }
    QCOMPARE(form.txt_BPM->text(), kept);
    QCOMPARE(form.Label1->text(), CoreResult(10, kept));
}

RAVOLT_TEST_MAIN(SessionTest)
#include "session_test.moc"
