// The accessibility events the window sends, in order, as assistive
// technology receives them: where it is told the focus is, and what it is
// told to announce.
#include <QAccessible>
#include <QTest>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScopeGuard>

#include <algorithm>

#include "accessibility/announcer.h"
#include "prompt_waits.h"
#include "window_test_support.h"

class AccessibilityEventsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void focusLastLandsOnTheTempoBox_data();
    void focusLastLandsOnTheTempoBox();
    void changesAreAnnounced_data();
    void changesAreAnnounced();
    void textOnItsWayToANumberWaitsLonger_data();
    void textOnItsWayToANumberWaitsLonger();
    void announcementsSayAChangeOnce_data();
    void announcementsSayAChangeOnce();
    void keyboardMenuHighlightsItsFirstEntry_data();
    void keyboardMenuHighlightsItsFirstEntry();
    void closingAMenuReportsTheBoxFocused_data();
    void closingAMenuReportsTheBoxFocused();
};

namespace {

struct Recorded {
    QAccessible::Event type;
    QObject* object;
    QString said;      // an announcement's, or a notification's name when shown
    bool announced;    // an announcement, or a notification shown, even of nothing
    QString rateShown; // Label4, Label1 and the tempo when it was said
    QString resultShown;
    QString tempoShown;
};

QList<Recorded> g_events;
const Form1* g_form = nullptr; // the window under test
QAccessible::UpdateHandler g_previousHandler = nullptr;

void Record(QAccessibleEvent* event)
{
    // Only what is said is asked of an object: other events may come from
    // one half made or half gone. Qt 6.11 reports a widget's new parent from
    // inside QWidget's constructor, where the interface made would be a plain
    // widget's and kept as the object's for its life; an object being
    // destroyed has already lost its most derived parts.
    QString said;
    bool announced = false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        said = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
        announced = true;
    }
#endif
    if (event->type() == QAccessible::ObjectShow) {
        QAccessibleInterface* iface = event->accessibleInterface();
        if (iface && iface->role() == QAccessible::Notification) {
            said = iface->text(QAccessible::Name);
            announced = true;
        }
    }
    Recorded recorded{event->type(), event->object(), said, announced, {}, {}, {}};
    if (announced && g_form) {
        recorded.rateShown = g_form->Label4->text();
        recorded.resultShown = g_form->Label1->text();
        recorded.tempoShown = g_form->txt_BPM->text();
    }
    g_events.append(recorded);
}

// The tempo box holds text, and it is no number (the tests run in a locale
// with a point).
bool NotANumber(const QString& tempo)
{
    return !tempo.isEmpty() && !ravolt::TextToNumber(tempo.toStdString());
}

// What is said of the rate and the result is what the window showed when it
// was said, and a figure beside a tempo it was not computed from is said
// with what it is for.
QString SaidOtherThanShown()
{
    for (const Recorded& e : g_events) {
        if (!e.announced)
            continue;
        const bool notANumber = NotANumber(e.tempoShown);
        const bool keptWrong =
            (e.said.contains(QStringLiteral(" is not a number")) && !notANumber) ||
            (notANumber && e.said.contains(QStringLiteral("notes:")) &&
             !e.said.contains(QStringLiteral("the result is for ")));
        if (keptWrong)
            return e.said + QStringLiteral(" | tempo shown: ") + e.tempoShown;
        const QString firstRows = e.resultShown.split(u'\n').mid(1, 2).join(QStringLiteral(", "));
        const bool rateWrong =
            e.said.contains(QStringLiteral("Rate: ")) && !e.said.contains(e.rateShown);
        const bool resultWrong =
            (e.said.contains(QStringLiteral("notes:")) &&
             (firstRows.isEmpty() || !e.said.contains(firstRows))) ||
            (e.said.contains(QStringLiteral("Result cleared")) && !e.resultShown.isEmpty());
        if (rateWrong || resultWrong)
            return e.said + QStringLiteral(" | shown: ") + e.rateShown + QStringLiteral(" | ") +
                   e.resultShown;
    }
    return QString();
}

QList<QObject*> FocusTargets()
{
    QList<QObject*> targets;
    for (const Recorded& e : g_events) {
        if (e.type == QAccessible::Focus)
            targets << e.object;
    }
    return targets;
}

QStringList Announcements()
{
    QStringList said;
    for (const Recorded& e : g_events) {
        if (e.announced)
            said << e.said;
    }
    return said;
}

// Lets queued work run, as between two keys.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

ravolt::accessibility::Announcer* AnnouncerOf(const Form1& form)
{
    return dynamic_cast<ravolt::accessibility::Announcer*>(
        form.findChild<QWidget*>(QStringLiteral("announcer")));
}

// Until the window has been still long enough for its announcement, which
// is due kQuietMs after the last change.
#define SETTLE_ANNOUNCEMENTS(form)                                                                 \
    do {                                                                                           \
        Settle();                                                                                  \
        auto* announcer = AnnouncerOf(form);                                                       \
        QVERIFY2(announcer, "the window has no announcer");                                        \
        constexpr int kDueMs =                                                                     \
            ravolt::accessibility::Announcer::kHesitationMs + prompt::kAnswerMs;                   \
        const bool came =                                                                          \
            QTest::qWaitFor([announcer] { return !announcer->isWaiting(); }, kDueMs);              \
        QVERIFY2(                                                                                  \
            came,                                                                                  \
            qPrintable(                                                                            \
                QStringLiteral("waited %1 ms for the announcement of a change").arg(kDueMs)));     \
    } while (false)

enum class Act {
    None,
    ToReset, // Backtab from the box reaches the Reset box, which keeps the focus
    Tab,
    BacktabFromReset,
    SpaceOnReset,
    PressThumb,
    Drag,
    TrackClick,
    ProgramFocus,
    Type120,
    Type6,
    TypeX,
    ClearTempo,
    PageUp,
    PageDown,
    Type120KeyByKey, // the event loop runs between the keys, as it does for a user
    BackspaceToEmpty,
    PageBurst, // Page Up three times, then Page Down
    ToTop,
    ToBottom,
    CopyFromMenu, // Shift+F10, then the last entry
    BackspaceOne, // at the end of the tempo
    DeleteTempo,  // the whole tempo selected, then Delete
    CutTempo,     // the whole tempo selected, then Ctrl+X
    Paste96,      // Ctrl+V of "96" at the caret
    Type120X,     // "120x" key by key
    Type120Tab,   // "120", then Tab
    Retype12A,    // Ctrl+A, then "12a"
    Retype1e999,  // Ctrl+A, then "1e99" and "9"
    RetypeMinus,  // Ctrl+A, then "-"
    Type1e,
    Type1e3,         // key by key
    Type120AtRate15, // "120", then a click on the track: the result at 1.5x
};

void KeyByKey(QWidget* to, const QList<Qt::Key>& keys)
{
    for (const Qt::Key key : keys) {
        QTest::keyClick(to, key);
        Settle();
    }
}

// Moves the thumb down to position 8 and lets go.
void DragTo8(TipSlider* slider)
{
    QPoint at = support::ThumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    for (int i = 0; i < 100 && slider->value() > 8; ++i) {
        at -= QPoint(2, 0);
        QTest::mouseMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

void Do(Form1& form, Act act)
{
    switch (act) {
    case Act::None:
        break;
    case Act::ToReset:
        QTest::keyClick(form.txt_BPM, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.Check1);
        break;
    case Act::Tab:
        QTest::keyClick(form.txt_BPM, Qt::Key_Tab);
        break;
    case Act::BacktabFromReset:
        QTest::keyClick(form.Check1, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Act::SpaceOnReset:
        QTest::keyClick(form.Check1, Qt::Key_Space);
        break;
    case Act::PressThumb:
        QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::ThumbCentre(form.Slider1));
        break;
    case Act::Drag:
        DragTo8(form.Slider1);
        break;
    case Act::TrackClick:
        QTest::mouseClick(form.Slider1, Qt::LeftButton, {},
                          support::TrackRightOfThumb(form.Slider1));
        break;
    case Act::ProgramFocus:
        form.Slider1->setFocus();
        break;
    case Act::Type120:
        QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
        break;
    case Act::Type6:
        QTest::keyClicks(form.txt_BPM, QStringLiteral("6"));
        break;
    case Act::TypeX:
        QTest::keyClicks(form.txt_BPM, QStringLiteral("x"));
        break;
    case Act::ClearTempo:
        form.txt_BPM->selectAll();
        QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
        break;
    case Act::PageUp:
        QTest::keyClick(form.txt_BPM, Qt::Key_PageUp);
        break;
    case Act::PageDown:
        QTest::keyClick(form.txt_BPM, Qt::Key_PageDown);
        break;
    case Act::Type120KeyByKey:
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_2, Qt::Key_0});
        break;
    case Act::BackspaceToEmpty:
        form.txt_BPM->end(false);
        KeyByKey(form.txt_BPM, {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace});
        break;
    case Act::PageBurst:
        KeyByKey(form.txt_BPM, {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown});
        break;
    case Act::ToTop:
        form.Slider1->setValue(form.Slider1->maximum());
        break;
    case Act::ToBottom:
        form.Slider1->setValue(form.Slider1->minimum());
        break;
    case Act::BackspaceOne:
        form.txt_BPM->end(false);
        QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
        break;
    case Act::DeleteTempo:
        form.txt_BPM->selectAll();
        QTest::keyClick(form.txt_BPM, Qt::Key_Delete);
        break;
    case Act::CutTempo:
        form.txt_BPM->selectAll();
        QTest::keyClick(form.txt_BPM, Qt::Key_X, Qt::ControlModifier);
        break;
    case Act::Paste96:
        QGuiApplication::clipboard()->setText(QStringLiteral("96"));
        QTest::keyClick(form.txt_BPM, Qt::Key_V, Qt::ControlModifier);
        break;
    case Act::Type120X:
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_2, Qt::Key_0, Qt::Key_X});
        break;
    case Act::Type120Tab:
        QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
        QTest::keyClick(form.txt_BPM, Qt::Key_Tab);
        break;
    case Act::Retype12A:
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_2, Qt::Key_A});
        break;
    case Act::Retype1e999:
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_E, Qt::Key_9, Qt::Key_9, Qt::Key_9});
        break;
    case Act::RetypeMinus:
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.txt_BPM, Qt::Key_Minus);
        break;
    case Act::Type1e:
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_E});
        break;
    case Act::Type120AtRate15:
        QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
        QTest::mouseClick(form.Slider1, Qt::LeftButton, {},
                          support::TrackRightOfThumb(form.Slider1));
        break;
    case Act::Type1e3:
        KeyByKey(form.txt_BPM, {Qt::Key_1, Qt::Key_E, Qt::Key_3});
        break;
    case Act::CopyFromMenu: {
        QTest::keyClick(form.txt_BPM, Qt::Key_F10, Qt::ShiftModifier);
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Up); // round from the top to the last entry
        QTest::keyClick(menu, Qt::Key_Return);
        break;
    }
    }
}

} // namespace

// Qt hands events to an update handler only while accessibility is active,
// that is while its bridge is connected to an accessibility bus: this test
// runs inside desktop-session, which provides one.
void AccessibilityEventsTest::initTestCase()
{
    // The bus is up before the test starts; the bridge connects as the
    // application starts.
    const bool active = QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
    QVERIFY2(active, "waited 5000 ms for Qt's bridge to connect to the accessibility bus");
    g_previousHandler = QAccessible::installUpdateHandler(&Record);
}

void AccessibilityEventsTest::cleanupTestCase()
{
    QAccessible::installUpdateHandler(g_previousHandler);
}

void AccessibilityEventsTest::focusLastLandsOnTheTempoBox_data()
{
    QTest::addColumn<Act>("setup");
    QTest::addColumn<Act>("act");
    // Only a program's own setFocus() lands on the slider; the box is then
    // reported again, after it.
    QTest::addColumn<bool>("sliderReported");
    QTest::newRow("Tab") << Act::None << Act::Tab << false;
    QTest::newRow("Backtab from the Reset box") << Act::ToReset << Act::BacktabFromReset << false;
    QTest::newRow("press on the thumb") << Act::None << Act::PressThumb << false;
    QTest::newRow("drag") << Act::None << Act::Drag << false;
    QTest::newRow("track click") << Act::None << Act::TrackClick << false;
    QTest::newRow("program's setFocus") << Act::None << Act::ProgramFocus << true;
}

void AccessibilityEventsTest::focusLastLandsOnTheTempoBox()
{
    QFETCH(Act, setup);
    QFETCH(Act, act);
    QFETCH(bool, sliderReported);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    Do(form, Act::Type120);
    Do(form, setup);
    Settle();
    g_events.clear();

    Do(form, act);
    if (sliderReported) // the box is reported again once the event is handled
        WAIT_COMPARE(FocusTargets().value(FocusTargets().size() - 1), form.txt_BPM);
    Settle();
    QVERIFY2(FocusTargets().isEmpty() || FocusTargets().last() == form.txt_BPM,
             "the last focus reported is not the tempo box");
    QCOMPARE(FocusTargets().contains(form.Slider1), sliderReported);
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
    const bool selectionReported = std::any_of(g_events.cbegin(), g_events.cend(), [&](auto& e) {
        return e.type == QAccessible::TextSelectionChanged && e.object == form.txt_BPM;
    });
    QVERIFY(selectionReported);
}

void AccessibilityEventsTest::changesAreAnnounced_data()
{
    QTest::addColumn<Act>("setup");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("said"); // empty: nothing
    const QString nothing;
    QTest::newRow("typing a tempo") << Act::None << Act::Type120 << "4th notes: 2, 8th notes: 4";
    QTest::newRow("typing a tempo key by key")
        << Act::None << Act::Type120KeyByKey << "4th notes: 2, 8th notes: 4";
    QTest::newRow("Page Up") << Act::None << Act::PageUp << "Rate: 1.1x";
    QTest::newRow("Page Down") << Act::None << Act::PageDown << "Rate: 0.9x";
    QTest::newRow("track click") << Act::None << Act::TrackClick << "Rate: 1.5x";
    QTest::newRow("drag") << Act::None << Act::Drag << "Rate: 0.8x";
    QTest::newRow("rate with a result")
        << Act::Type120 << Act::PageUp << "Rate: 1.1x. 4th notes: 2.2, 8th notes: 4.4";
    QTest::newRow("Reset's snap-back")
        << Act::TrackClick << Act::Type6 << "Rate: 1x. 4th notes: 0.1, 8th notes: 0.2";
    QTest::newRow("Space on Reset") << Act::ToReset << Act::SpaceOnReset << "Reset not checked";
    // A tempo that is not a number keeps the result: said so, with what the
    // result is for, and its figures if they were not heard yet.
    QTest::newRow("a Keep") << Act::Type120 << Act::TypeX
                            << "120x is not a number; the result is for 120 at 1x";
    QTest::newRow("a Keep after a burst")
        << Act::Type120 << Act::Retype12A
        << "12a is not a number; the result is for 12 at 1x: 4th notes: 0.2, 8th notes: 0.4";
    QTest::newRow("a Keep beyond a double")
        << Act::Type120 << Act::Retype1e999
        << "1e999 is not a number; the result is for 1e99 at 1x: 4th notes: "
           "1.66666666666667E+97, 8th notes: 3.33333333333333E+97";
    QTest::newRow("a lone minus after a result")
        << Act::Type120 << Act::RetypeMinus << "- is not a number; the result is for 120 at 1x";
    QTest::newRow("a Keep with no result")
        << Act::None << Act::TypeX << "x is not a number; no result";
    QTest::newRow("the rate beside a Keep")
        << Act::Type120X << Act::PageUp << "Rate: 1.1x. The result is still for 120 at 1x";
    QTest::newRow("Reset's snap-back beside a Keep")
        << Act::Type120AtRate15 << Act::TypeX // the click selected the tempo
        << "Rate: 1x. x is not a number; the result is for 120 at 1.5x";
    QTest::newRow("a number back after a Keep")
        << Act::Type120X << Act::BackspaceOne << "4th notes: 2, 8th notes: 4";
    QTest::newRow("cleared after a Keep") << Act::Type120X << Act::ClearTempo << "Result cleared";
    QTest::newRow("a number through a text that is none")
        << Act::None << Act::Type1e3 << "4th notes: 16.6666666666667, 8th notes: 33.3333333333333";
    QTest::newRow("typing stops short of a number")
        << Act::None << Act::Type1e
        << "1e is not a number; the result is for 1 at 1x: 4th notes: 0.0166666666666667, 8th "
           "notes: 0.0333333333333333";
    QTest::newRow("a lone minus, never a number")
        << Act::None << Act::RetypeMinus << "- is not a number; no result";
    // Tab leaves the focus in the box; a reader hears the selection when it
    // is new, and otherwise is told where the focus is.
    QTest::newRow("the first Tab") << Act::Type120 << Act::Tab << nothing;
    QTest::newRow("a later Tab") << Act::Type120Tab << Act::Tab << "BPM: 120 selected";
    QTest::newRow("Tab in the empty box") << Act::None << Act::Tab << "BPM: empty";
    QTest::newRow("clearing the tempo") << Act::Type120 << Act::ClearTempo << "Result cleared";
    QTest::newRow("BackSpace to empty")
        << Act::Type120 << Act::BackspaceToEmpty << "Result cleared";
    QTest::newRow("Page burst") << Act::None << Act::PageBurst << "Rate: 1.2x";
    QTest::newRow("Page Up at 2x") << Act::ToTop << Act::PageUp << "Rate: 2x, the highest";
    QTest::newRow("Page Down at 0.1x")
        << Act::ToBottom << Act::PageDown << "Rate: 0.1x, the lowest";
    QTest::newRow("Page Down from 2x") << Act::ToTop << Act::PageDown << "Rate: 1.9x";
    QTest::newRow("copy from the menu") << Act::Type120 << Act::CopyFromMenu << "Result copied";
    QTest::newRow("press on the thumb") << Act::None << Act::PressThumb << nothing;
}

void AccessibilityEventsTest::changesAreAnnounced()
{
    QFETCH(Act, setup);
    QFETCH(Act, act);
    QFETCH(QString, said);
    Form1 form;
    g_form = &form;
    const auto forget = qScopeGuard([] { g_form = nullptr; });
    QVERIFY(support::ShowAndActivate(form));
    Do(form, setup);
    SETTLE_ANNOUNCEMENTS(form);
    g_events.clear();

    Do(form, act);
    SETTLE_ANNOUNCEMENTS(form);
    QCOMPARE(Announcements(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(SaidOtherThanShown(), QString());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Where Qt has announcement events a reader speaks them as they are; a
    // notification shown it would first call a notification.
    const bool shown = std::any_of(g_events.cbegin(), g_events.cend(), [](auto& e) {
        return e.type == QAccessible::ObjectShow && e.announced;
    });
    QVERIFY2(!shown, "an announcement was sent as a notification shown");
#endif
    // What was said is what the notification reads now.
    auto* announcer = form.findChild<QWidget*>(QStringLiteral("announcer"));
    QVERIFY(announcer);
    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(notification->role(), QAccessible::Notification);
    if (!said.isEmpty())
        QCOMPARE(notification->text(QAccessible::Name), said);
}

// A tempo that may still become a number with the next key is called no
// number only once the user has stopped for longer than between two keys
// typed at an ordinary pace; one that no typing at its end mends, as soon
// as any change.
void AccessibilityEventsTest::textOnItsWayToANumberWaitsLonger_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("longer");
    QTest::newRow("an exponent letter") << "1e" << true;
    QTest::newRow("an exponent sign") << "1e-" << true;
    QTest::newRow("a lone minus") << "-" << true;
    QTest::newRow("a lone point") << "." << true;
    QTest::newRow("a letter after digits") << "12a" << false;
    QTest::newRow("beyond a double") << "1e999" << false;
    QTest::newRow("a number") << "120" << false;
}

void AccessibilityEventsTest::textOnItsWayToANumberWaitsLonger()
{
    QFETCH(QString, typed);
    QFETCH(bool, longer);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    SETTLE_ANNOUNCEMENTS(form);
    QTest::keyClicks(form.txt_BPM, typed);
    auto* announcer = AnnouncerOf(form);
    QVERIFY(announcer->isWaiting());
    // The timer counts down from the last key; the check comes at once.
    // A coarse timer may round its interval up by some per cent.
    constexpr int kBetween = (ravolt::accessibility::Announcer::kQuietMs +
                              ravolt::accessibility::Announcer::kHesitationMs) /
                             2;
    QCOMPARE(announcer->dueInMs() > kBetween, longer);
}

// Along a user's way through the window, each act that changes what the
// window shows is announced once, after it, saying each thing that changed
// and nothing else; an act that leaves the window as it was last announced
// says nothing, and nothing said is empty. A Page key at an end and a copy
// say so each time. The expected figures are
// the table's above; here it is how often, and that it is never blank.
void AccessibilityEventsTest::announcementsSayAChangeOnce_data()
{
    QTest::addColumn<QList<Act>>("acts");
    QTest::newRow("typing and deleting the tempo")
        << QList<Act>{Act::Type120,     Act::TypeX,    Act::BackspaceOne, Act::DeleteTempo,
                      Act::DeleteTempo, Act::Type6,    Act::BackspaceOne, Act::BackspaceOne,
                      Act::Paste96,     Act::CutTempo, Act::TypeX,        Act::BackspaceOne};
    QTest::newRow("deleting at another rate, with and without Reset")
        << QList<Act>{Act::Type6,   Act::PageUp,       Act::PageUp,           Act::DeleteTempo,
                      Act::ToReset, Act::SpaceOnReset, Act::BacktabFromReset, Act::PageUp,
                      Act::Type120, Act::DeleteTempo,  Act::ClearTempo,       Act::Type6};
    QTest::newRow("the ends of the range")
        << QList<Act>{Act::Type120,  Act::ToTop,    Act::PageUp,   Act::PageUp,
                      Act::PageDown, Act::ToBottom, Act::PageDown, Act::TrackClick};
    QTest::newRow("tempos that are not numbers, and the rate beside them") << QList<Act>{
        Act::Type120X,     Act::PageUp,           Act::TypeX,       Act::BackspaceOne,
        Act::PageDown,     Act::BackspaceOne,     Act::RetypeMinus, Act::ToReset,
        Act::SpaceOnReset, Act::BacktabFromReset, Act::Type6,       Act::TrackClick,
        Act::TypeX,        Act::DeleteTempo,      Act::TypeX,       Act::BackspaceOne};
    QTest::newRow("copies") << QList<Act>{Act::Type120, Act::CopyFromMenu, Act::CopyFromMenu,
                                          Act::DeleteTempo, Act::Type6};
}

void AccessibilityEventsTest::announcementsSayAChangeOnce()
{
    QFETCH(QList<Act>, acts);
    Form1 form;
    g_form = &form;
    const auto forget = qScopeGuard([] { g_form = nullptr; });
    QVERIFY(support::ShowAndActivate(form));
    SETTLE_ANNOUNCEMENTS(form);
    const auto shown = [&form] {
        const QString tempo = form.txt_BPM->text();
        return QStringList{form.Check1->isChecked() ? QStringLiteral("checked") : QString(),
                           form.Label4->text(), form.Label1->text(),
                           NotANumber(tempo) ? tempo : QString()};
    };
    QStringList lastSaid = shown(); // what a reader last heard, or saw at the start
    for (int i = 0; i < acts.size(); ++i) {
        const Act act = acts[i];
        const int value = form.Slider1->value();
        const bool saysItself = act == Act::CopyFromMenu ||
                                (act == Act::PageUp && value == form.Slider1->maximum()) ||
                                (act == Act::PageDown && value == form.Slider1->minimum());
        g_events.clear();
        Do(form, act);
        SETTLE_ANNOUNCEMENTS(form);
        const QByteArray where = "after act " + QByteArray::number(i + 1) + ", the tempo \"" +
                                 form.txt_BPM->text().toUtf8() + '"';
        const QStringList said = Announcements();
        for (const QString& one : said) {
            QVERIFY2(!one.trimmed().isEmpty() && one != QLatin1String("Announcements"),
                     where + ": an empty announcement");
        }
        const QStringList now = shown();
        const bool changed = now != lastSaid;
        QVERIFY2(said.size() <= 1, where + ": said " + said.join(QStringLiteral(" | ")).toUtf8());
        if (!changed && !saysItself) {
            QVERIFY2(said.isEmpty(),
                     where + ": said again with no change: " + said.value(0).toUtf8());
            continue;
        }
        QVERIFY2(said.size() == 1, where + ": a change not announced");
        // Each part of it says one thing that changed, and each change is
        // said: Reset, the rate (or that it is held), the result (or that
        // the tempo is no number), a copy; and, with a new rate beside a
        // kept result, that the result is still that of the last number.
        QList<int> parts = {0, 0, 0, 0, 0}; // Reset, rate, result, copy, still
        for (const QString& part : said.first().split(QStringLiteral(". "))) {
            if (part == QLatin1String("Result copied"))
                ++parts[3];
            else if (part.startsWith(QLatin1String("Reset ")))
                ++parts[0];
            else if (part.startsWith(QLatin1String("Rate: ")))
                ++parts[1];
            else if (part.startsWith(QLatin1String("The result is still for ")))
                ++parts[4];
            else
                ++parts[2];
        }
        const bool held = saysItself && act != Act::CopyFromMenu;
        const bool rateSaid = now[1] != lastSaid[1] || held;
        const bool resultSaid = now[2] != lastSaid[2] || now[3] != lastSaid[3];
        const bool still = rateSaid && !resultSaid && !now[3].isEmpty() && !now[2].isEmpty();
        const QList<int> wanted = {now[0] != lastSaid[0], rateSaid, resultSaid,
                                   act == Act::CopyFromMenu, still};
        QVERIFY2(parts == wanted, where + ": said " + said.first().toUtf8());
        lastSaid = now;
        QCOMPARE(SaidOtherThanShown(), QString());
    }
    // Once still, the window says nothing more.
    g_events.clear();
    QTest::qWait(2 * ravolt::accessibility::Announcer::kQuietMs);
    QCOMPARE(Announcements(), QStringList());
}

// Opened from the keyboard, the menu says where it is: its first entry
// that can be chosen takes the highlight, and a reader hears it focused.
void AccessibilityEventsTest::keyboardMenuHighlightsItsFirstEntry_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<QString>("first");
    QTest::newRow("empty box") << QString() << "Paste";
    QTest::newRow("with a tempo") << "120"
                                  << "Undo";
}

void AccessibilityEventsTest::keyboardMenuHighlightsItsFirstEntry()
{
    QFETCH(QString, tempo);
    QFETCH(QString, first);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    QGuiApplication::clipboard()->setText(QStringLiteral("96"));
    Settle();
    g_events.clear();

    QTest::keyClick(form.txt_BPM, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const auto close = qScopeGuard([menu] { menu->close(); });
    QVERIFY(menu->activeAction());
    QCOMPARE(menu->activeAction()->text().remove(u'&').section(u'\t', 0, 0), first);
    WAIT_VERIFY(FocusTargets().contains(menu), "the menu reported focused");
}

// A menu takes the focus a reader follows; once it closes, Qt gives the box
// the focus back without a word to assistive technology, and a reader would
// stay on the menu, or on the window, and say nothing of the box.
void AccessibilityEventsTest::closingAMenuReportsTheBoxFocused_data()
{
    QTest::addColumn<bool>("resultMenu"); // else the tempo box's
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("tempo box's menu, Escape") << false << Qt::Key_Escape;
    QTest::newRow("tempo box's menu, Copy result chosen") << false << Qt::Key_Up;
    QTest::newRow("result's menu, Escape") << true << Qt::Key_Escape;
    QTest::newRow("result's menu, Copy chosen") << true << Qt::Key_Return;
}

void AccessibilityEventsTest::closingAMenuReportsTheBoxFocused()
{
    QFETCH(bool, resultMenu);
    QFETCH(Qt::Key, key);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    if (resultMenu) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form.Label1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.Label1, &click);
    } else {
        QTest::keyClick(form.txt_BPM, Qt::Key_F10, Qt::ShiftModifier);
    }
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QTRY_VERIFY(FocusTargets().contains(menu));
    g_events.clear();

    QTest::keyClick(menu, key);
    if (key == Qt::Key_Up) // round from the top to the last entry
        QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    Settle();
    QCOMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(FocusTargets().value(FocusTargets().size() - 1), form.txt_BPM);
}

RAVOLT_TEST_MAIN(AccessibilityEventsTest)
#include "accessibility_events_test.moc"
