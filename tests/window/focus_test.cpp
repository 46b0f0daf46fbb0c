// Where the keyboard focus goes: it lives in the tempo box, and whenever the
// box gets it back the whole tempo is selected.
#include <QSignalSpy>
#include <QTest>

#include "window_test_support.h"

class FocusTest : public QObject {
    Q_OBJECT

  private slots:
    void tempoBoxHasTheFocusAtStart();
    void tabGoesToTheSliderAndStraightBack();
    void backtabReachesTheResetBoxWhichKeepsIt();
    void togglingResetHandsTheFocusBack_data();
    void togglingResetHandsTheFocusBack();
    void sliderHandsBackTheFocusAndTheDragGoesOn();
    void arrowKeysNeverReachTheSlider();
    void pageKeysStepTheRate_data();
    void pageKeysStepTheRate();
};

void FocusTest::tempoBoxHasTheFocusAtStart()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
}

void FocusTest::tabGoesToTheSliderAndStraightBack()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QCOMPARE(form.txt_BPM->selectedText(), QString());
    QSignalSpy sliderFocus(form.Slider1, &TipSlider::GotFocus);
    QTest::keyClick(form.txt_BPM, Qt::Key_Tab);
    QCOMPARE(sliderFocus.count(), 1);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("7"));
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("7"));
}

void FocusTest::backtabReachesTheResetBoxWhichKeepsIt()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.Check1);
    QTest::keyClick(form.Check1, Qt::Key_5);
    QCOMPARE(QApplication::focusWidget(), form.Check1);
    QVERIFY(form.Check1->isChecked());
    QCOMPARE(form.txt_BPM->text(), QString());
}

void FocusTest::togglingResetHandsTheFocusBack_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("space key") << false;
    QTest::newRow("mouse click") << true;
}

void FocusTest::togglingResetHandsTheFocusBack()
{
    QFETCH(bool, byMouse);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("96"));
    if (byMouse) {
        QTest::mouseClick(form.Check1, Qt::LeftButton);
    } else {
        QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.Check1);
        QTest::keyClick(form.Check1, Qt::Key_Space);
    }
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("96"));
}

void FocusTest::sliderHandsBackTheFocusAndTheDragGoesOn()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    TipSlider* slider = form.Slider1;
    QPoint at = support::ThumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QVERIFY(slider->isSliderDown());
    for (int i = 0; i < 100 && slider->value() > 8; ++i) {
        at -= QPoint(2, 0);
        QTest::mouseMove(slider, at);
    }
    QCOMPARE(slider->value(), 8);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 0.8x"));
}

void FocusTest::arrowKeysNeverReachTheSlider()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::ThumbCentre(form.Slider1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(form.Slider1->value(), 10);
    // Page Up is the box's own step of the rate, one position; the slider's
    // would have been a page of five.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QCOMPARE(form.Slider1->value(), 11);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
}

void FocusTest::pageKeysStepTheRate_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Page Up") << 10 << int(Qt::Key_PageUp) << 11;
    QTest::newRow("Page Down") << 10 << int(Qt::Key_PageDown) << 9;
    QTest::newRow("Page Up at the top") << 20 << int(Qt::Key_PageUp) << 20;
    QTest::newRow("Page Down at the bottom") << 1 << int(Qt::Key_PageDown) << 1;
}

// Page Up and Page Down in the tempo box step the slider as a write from the
// program: Change and the recompute follow, the box keeps the focus and its
// selection, and Reset still puts the rate back on the next edit.
void FocusTest::pageKeysStepTheRate()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(from);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    form.Slider1->setValue(from); // Reset put it back to 10
    form.txt_BPM->selectAll();
    QSignalSpy changes(form.Slider1, &TipSlider::Change);
    QSignalSpy recomputes(&form, &Form1::recomputed);
    QTest::keyClick(form.txt_BPM, Qt::Key(key));
    QCOMPARE(form.Slider1->value(), to);
    QCOMPARE(changes.count(), from == to ? 0 : 1);
    QCOMPARE(recomputes.count(), changes.count());
    QCOMPARE(form.Label4->text(),
             QString::fromStdString(ravolt::ComputeDisplay(to, "").rateCaption));
    QCOMPARE(form.Label1->text(), support::CoreResult(to, QStringLiteral("120")));
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("6"));
    QCOMPARE(form.Slider1->value(), 10);
}

RAVOLT_TEST_MAIN(FocusTest)
#include "focus_test.moc"
