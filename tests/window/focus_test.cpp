// Where the keyboard focus goes: it lives in the tempo box, and whenever the
// box gets it back the whole tempo is selected.
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "prompt_waits.h"
#include "window_test_support.h"

class FocusTest : public QObject {
    Q_OBJECT

  private slots:
    void tempoBoxHasTheFocusAtStart();
    void tabGoesToTheSliderAndStraightBack();
    void backtabReachesTheResetBoxWhichKeepsIt_data();
    void backtabReachesTheResetBoxWhichKeepsIt();
    void togglingResetHandsTheFocusBack_data();
    void togglingResetHandsTheFocusBack();
    void clickThatDoesNotToggleResetLeavesTheFocus_data();
    void clickThatDoesNotToggleResetLeavesTheFocus();
    void mouseIntoTheBoxSelectsItsText_data();
    void mouseIntoTheBoxSelectsItsText();
    void sliderHandsBackTheFocusAndTheDragGoesOn();
    void arrowKeysNeverReachTheSlider();
    void pageKeysStepTheRate_data();
    void pageKeysStepTheRate();
    void leavingAndComingBackKeepsTheCaret_data();
    void leavingAndComingBackKeepsTheCaret();
};

namespace {

// Makes `window` the active window as the window system does when the user
// picks it: on X, by giving it the input focus through the X server (there
// is no window manager to ask); offscreen, by the platform's activation.
// A Wayland client cannot activate its own windows.
bool Activate(QWidget& window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (!support::Xdotool({QStringLiteral("windowfocus"), QString::number(window.winId())}))
            return false;
    } else {
        window.activateWindow();
    }
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; },
                           prompt::kAnswerMs);
}

} // namespace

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

void FocusTest::backtabReachesTheResetBoxWhichKeepsIt_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("digit") << Qt::Key_5;
    QTest::newRow("left arrow") << Qt::Key_Left;
    QTest::newRow("right arrow") << Qt::Key_Right;
    QTest::newRow("up arrow") << Qt::Key_Up;
    QTest::newRow("down arrow") << Qt::Key_Down;
}

void FocusTest::backtabReachesTheResetBoxWhichKeepsIt()
{
    QFETCH(Qt::Key, key);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.Check1);
    QTest::keyClick(form.Check1, key);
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

void FocusTest::clickThatDoesNotToggleResetLeavesTheFocus_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("dragOff"); // pressed on the box, let go beside it
    QTest::addColumn<bool>("fromReset");
    QTest::newRow("right click") << Qt::RightButton << false << false;
    QTest::newRow("middle click") << Qt::MiddleButton << false << false;
    QTest::newRow("left press dragged off") << Qt::LeftButton << true << false;
    QTest::newRow("right click, focus on Reset") << Qt::RightButton << false << true;
}

void FocusTest::clickThatDoesNotToggleResetLeavesTheFocus()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, dragOff);
    QFETCH(bool, fromReset);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("96"));
    if (fromReset)
        QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* const before = QApplication::focusWidget();
    const QPoint on = form.Check1->rect().center();
    QTest::mousePress(form.Check1, button, {}, on);
    QCOMPARE(QApplication::focusWidget(), before);
    const QPoint off = dragOff ? QPoint(on.x(), form.Check1->height() + 20) : on;
    if (dragOff)
        QTest::mouseMove(form.Check1, off);
    QTest::mouseRelease(form.Check1, button, {}, off);
    QVERIFY(form.Check1->isChecked());
    QCOMPARE(QApplication::focusWidget(), before);
    if (!fromReset) { // typing goes on where it was
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QCOMPARE(form.txt_BPM->text(), QStringLiteral("961"));
    }
}

// However the mouse brings the focus into the box, the whole tempo ends up
// selected, so the next keystroke replaces it; once the box has the focus a
// click places the caret.
void FocusTest::mouseIntoTheBoxSelectsItsText_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("afterTyping7");
    QTest::newRow("click, from Reset")
        << QStringLiteral("120") << QStringLiteral("click") << QStringLiteral("7");
    QTest::newRow("press and drag, from Reset")
        << QStringLiteral("120") << QStringLiteral("drag") << QStringLiteral("7");
    // A word boundary inside the text: a word selection would keep the sign.
    QTest::newRow("double click, from Reset")
        << QStringLiteral("-12.5") << QStringLiteral("double") << QStringLiteral("7");
    QTest::newRow("click while the box has the focus")
        << QStringLiteral("120") << QStringLiteral("focused click") << QStringLiteral("1720");
}

void FocusTest::mouseIntoTheBoxSelectsItsText()
{
    QFETCH(QString, tempo);
    QFETCH(QString, gesture);
    QFETCH(QString, afterTyping7);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    if (gesture != QStringLiteral("focused click")) {
        QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.Check1);
    }
    // Between the first and the second character.
    form.txt_BPM->setCursorPosition(1);
    const QPoint at = form.txt_BPM->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    form.txt_BPM->end(false);
    if (gesture == QStringLiteral("drag")) {
        QTest::mousePress(form.txt_BPM, Qt::LeftButton, {}, at);
        QTest::mouseMove(form.txt_BPM, at + QPoint(12, 0));
        QTest::mouseRelease(form.txt_BPM, Qt::LeftButton, {}, at + QPoint(12, 0));
    } else if (gesture == QStringLiteral("double")) {
        QTest::mouseDClick(form.txt_BPM, Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(form.txt_BPM, Qt::LeftButton, {}, at);
    }
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    if (afterTyping7 == QStringLiteral("7"))
        QCOMPARE(form.txt_BPM->selectedText(), tempo);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("7"));
    QCOMPARE(form.txt_BPM->text(), afterTyping7);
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

void FocusTest::leavingAndComingBackKeepsTheCaret_data()
{
    QTest::addColumn<QString>("away"); // what takes the focus for a while
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength"); // 0: the caret alone, at selectFrom
    QTest::addColumn<QString>("afterTyping7");
    QTest::newRow("another window, caret") << "window" << 1 << 0 << "1720";
    QTest::newRow("another window, part selected") << "window" << 1 << 1 << "170";
    QTest::newRow("another window, caret at the start") << "window" << 0 << 0 << "7120";
    QTest::newRow("the result's menu, caret") << "Label1" << 2 << 0 << "1270";
    QTest::newRow("the box's menu, part selected") << "txt_BPM" << 1 << 2 << "17";
}

// Focus that comes back to the window, or out of a menu, is not a new
// arrival in the box: the caret and the selection are as they were left,
// and typing goes on there rather than replacing the tempo.
void FocusTest::leavingAndComingBackKeepsTheCaret()
{
    QFETCH(QString, away);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, afterTyping7);
    const bool toWindow = away == QLatin1String("window");
    if (toWindow && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QSKIP("a Wayland client cannot activate its windows");
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    if (selectLength)
        form.txt_BPM->setSelection(selectFrom, selectLength);
    else
        form.txt_BPM->setCursorPosition(selectFrom);
    const int caret = form.txt_BPM->cursorPosition();
    const QString selected = form.txt_BPM->selectedText();
    if (toWindow) {
        QLineEdit other;
        other.setWindowTitle(QStringLiteral("another window"));
        other.show();
        QVERIFY2(Activate(other), "the other window did not become active");
        QVERIFY(!form.txt_BPM->hasFocus());
        QVERIFY2(Activate(form), "the window did not become active again");
    } else {
        QWidget* control = form.findChild<QWidget*>(away);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                control->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(control, &event);
        QMenu* menu = nullptr;
        WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
        QTest::keyClick(menu, Qt::Key_Escape);
        WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    }
    WAIT_VERIFY(form.txt_BPM->hasFocus(), "the focus back in the tempo box");
    QCOMPARE(form.txt_BPM->cursorPosition(), caret);
    QCOMPARE(form.txt_BPM->selectedText(), selected);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("7"));
    QCOMPARE(form.txt_BPM->text(), afterTyping7);
}

RAVOLT_TEST_MAIN(FocusTest)
#include "focus_test.moc"
