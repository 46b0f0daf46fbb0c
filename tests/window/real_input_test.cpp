// The mouse and keyboard rules, driven through the X server as a user's
// devices drive them (xdotool, by the XTEST extension), on a private Xvfb:
// Qt's own test events start further along the way and skip the window
// system's focus handling and its grouping of clicks.
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "prompt_waits.h"
#include "window_test_support.h"

class RealInputTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void mouseIntoTheBoxFromResetSelectsTheTempo_data();
    void mouseIntoTheBoxFromResetSelectsTheTempo();
    void clickThatDoesNotToggleResetLeavesTheFocus_data();
    void clickThatDoesNotToggleResetLeavesTheFocus();
    void middleClickPastesTheFirstLine();
    void heldOnTheTrackPagesTowardThePointer();
    void keyboardOpensTheTempoBoxMenu_data();
    void keyboardOpensTheTempoBoxMenu();
};

namespace {

// xdotool's --sync would wait for ever when the pointer is there already.
bool MoveTo(const QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    return support::Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                             QString::number(global.y())}) &&
           QTest::qWaitFor([&] { return QCursor::pos() == global; }, prompt::kAnswerMs);
}

bool Type(const QString& text)
{
    return support::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("20"), QStringLiteral("--"), text});
}

} // namespace

void RealInputTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
}

void RealInputTest::mouseIntoTheBoxFromResetSelectsTheTempo_data()
{
    QTest::addColumn<QStringList>("gesture"); // xdotool commands at the box
    QTest::newRow("click") << QStringList{QStringLiteral("click"), QStringLiteral("1")};
    QTest::newRow("double click") << QStringList{
        QStringLiteral("click"),   QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("60"),       QStringLiteral("1")};
    QTest::newRow("press and drag") << QStringList{
        QStringLiteral("mousedown"), QStringLiteral("1"),  QStringLiteral("mousemove_relative"),
        QStringLiteral("--sync"),    QStringLiteral("15"), QStringLiteral("0"),
        QStringLiteral("mouseup"),   QStringLiteral("1")};
}

void RealInputTest::mouseIntoTheBoxFromResetSelectsTheTempo()
{
    QFETCH(QStringList, gesture);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(Type(QStringLiteral("-12.5")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("-12.5"));
    QVERIFY(support::Xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")}));
    WAIT_COMPARE(QApplication::focusWidget(), form.Check1);
    // Between the first and the second character.
    form.txt_BPM->setCursorPosition(1);
    const QPoint at = form.txt_BPM->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QVERIFY(MoveTo(form.txt_BPM, at));
    QVERIFY(support::Xdotool(gesture));
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QVERIFY(Type(QStringLiteral("7")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("7"));
}

void RealInputTest::clickThatDoesNotToggleResetLeavesTheFocus_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("right") << QStringLiteral("3");
    QTest::newRow("middle") << QStringLiteral("2");
}

void RealInputTest::clickThatDoesNotToggleResetLeavesTheFocus()
{
    QFETCH(QString, button);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(Type(QStringLiteral("120")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("120"));
    QVERIFY(MoveTo(form.Check1, form.Check1->rect().center()));
    QVERIFY(support::Xdotool({QStringLiteral("click"), button}));
    QVERIFY(Type(QStringLiteral("5")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("1205"));
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QVERIFY(form.Check1->isChecked());
}

void RealInputTest::middleClickPastesTheFirstLine()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(QGuiApplication::clipboard()->supportsSelection());
    QGuiApplication::clipboard()->setText(QStringLiteral("130\n5"), QClipboard::Selection);
    QVERIFY(MoveTo(form.txt_BPM, form.txt_BPM->rect().center()));
    QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("2")}));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("130"));
    QCOMPARE(form.Label1->text(), support::CoreResult(10, QStringLiteral("130")));
}

// From 1, the button held where position 14 is: page steps to 6, 11 and 16,
// each its own Change, never a jump to 14.
void RealInputTest::heldOnTheTrackPagesTowardThePointer()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    TipSlider* slider = form.Slider1;
    slider->setValue(1);
    QList<int> seen;
    connect(slider, &TipSlider::Change, this, [&] { seen << slider->value(); });
    QVERIFY(MoveTo(slider, support::TrackPointAt(slider, 14)));
    QVERIFY(support::Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    WAIT_VERIFY(slider->isPaging(), "the slider to page");
    WAIT_VERIFY(!slider->isPaging(), "the paging to stop short of the pointer");
    QVERIFY(support::Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QCOMPARE(seen, (QList<int>{6, 11, 16}));
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
}

void RealInputTest::keyboardOpensTheTempoBoxMenu_data()
{
    // The keys as a keyboard sends them. F10 goes by its keycode (the evdev
    // one, as every X server here has it): asked for the keysym F10, xdotool
    // holds down a modifier of its choosing as well, and where the keymap's
    // type for function keys lists Alt among those of F10's level (from
    // xkeyboard-config 2.48) it picks Alt, so the chord is Shift+Alt+F10.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("Shift+F10") << QStringList{QStringLiteral("keydown"), QStringLiteral("Shift_L"),
                                              QStringLiteral("key"),     QStringLiteral("76"),
                                              QStringLiteral("keyup"),   QStringLiteral("Shift_L")};
    QTest::newRow("Menu key") << QStringList{QStringLiteral("key"), QStringLiteral("Menu")};
}

// The tempo box's menu from the keyboard, and on through it with the keys to
// "Copy result": the result reaches the clipboard and the focus comes back.
void RealInputTest::keyboardOpensTheTempoBoxMenu()
{
    QFETCH(QStringList, keys);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QGuiApplication::clipboard()->clear();
    QVERIFY(Type(QStringLiteral("120")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("120"));
    QVERIFY(support::Xdotool(keys));
    QMenu* menu = nullptr;
    WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("Copy result"));
    // Up from the top rounds to the last entry.
    QVERIFY(support::Xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("key"),
                              QStringLiteral("Return")}));
    WAIT_COMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(support::kResultFor120));
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("120"));
}

RAVOLT_TEST_MAIN(RealInputTest)
#include "real_input_test.moc"
