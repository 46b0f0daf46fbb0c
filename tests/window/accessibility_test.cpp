// What a screen reader finds in the window, through QAccessible.
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "window_test_support.h"

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void namesAndRoles_data();
    void namesAndRoles();
    void resultIsReadAsText();
    void tempoBoxText_data();
    void tempoBoxText();
    void tempoBoxDescribesTheScreen_data();
    void tempoBoxDescribesTheScreen();
    void sliderValueIsTheRate();
    void settingTheValueMovesTheSlider();
    void resultReadsLineByLine();
    void nothingIsAnnouncedTwice();
    void captionsLabelTheirControls();
};

namespace {
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}
} // namespace

void AccessibilityTest::namesAndRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::newRow("window, a frame") << "Form1" << int(QAccessible::Window) << "Ravolt";
    QTest::newRow("tempo box") << "txt_BPM" << int(QAccessible::EditableText) << "BPM";
    QTest::newRow("slider") << "Slider1" << int(QAccessible::Slider) << "Rate";
    QTest::newRow("reset box") << "Check1" << int(QAccessible::CheckBox) << "Reset";
    QTest::newRow("rate label") << "Label4" << int(QAccessible::StaticText) << "Rate: 1x";
    QTest::newRow("result label, empty") << "Label1" << int(QAccessible::StaticText) << "No result";
    QTest::newRow("notification, before it has said anything")
        << "announcer" << int(QAccessible::Notification) << "Announcements";
}

void AccessibilityTest::namesAndRoles()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QWidget* widget = name == form.objectName() ? &form : form.findChild<QWidget*>(name);
    QAccessibleInterface* a = Accessible(widget);
    QVERIFY(a);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), accessibleName);
}

void AccessibilityTest::resultIsReadAsText()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(Accessible(form.Label1)->state().invisible); // empty, it takes no room
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QVERIFY(!Accessible(form.Label1)->state().invisible);
    QCOMPARE(Accessible(form.Label1)->text(QAccessible::Name),
             QString::fromLatin1(support::kResultFor120));
    QCOMPARE(Accessible(form.txt_BPM)->text(QAccessible::Value), QStringLiteral("120"));
}

// The box's text as a reader asks for it: one run of attributes over the
// whole tempo, and the word at the caret at its end (which Qt 6.4's line
// edit answered by ending the program).
void AccessibilityTest::tempoBoxText_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("at");
    QTest::newRow("word at the end") << "120" << 3 << int(QAccessible::WordBoundary) << "120";
    QTest::newRow("word at the caret, at the end")
        << "1.5" << -2 << int(QAccessible::WordBoundary) << "1.5";
    QTest::newRow("sentence at the end") << "96" << 2 << int(QAccessible::SentenceBoundary) << "96";
    QTest::newRow("line at the end") << "120" << 3 << int(QAccessible::LineBoundary) << "120";
    QTest::newRow("character at the end") << "120" << 3 << int(QAccessible::CharBoundary) << "";
    QTest::newRow("character") << "120" << 2 << int(QAccessible::CharBoundary) << "0";
}

void AccessibilityTest::tempoBoxText()
{
    QFETCH(QString, tempo);
    QFETCH(int, offset);
    QFETCH(int, boundary);
    QFETCH(QString, at);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    QAccessibleInterface* box = Accessible(form.txt_BPM);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QVERIFY(box->state().editable);
    QAccessibleTextInterface* text = box->textInterface();
    QVERIFY(text);
    QVERIFY(box->editableTextInterface());
    for (int i = 0; i < text->characterCount(); ++i) {
        int start = -1;
        int end = -1;
        text->attributes(i, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, static_cast<int>(tempo.size()));
    }
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &start, &end), at);
    QCOMPARE(text->text(start, end), at);
    QCOMPARE(text->cursorPosition(), static_cast<int>(tempo.size()));
}

// A where-am-I in the box reads its description: what the screen shows of
// the rate and the result when it is asked, never what it showed before.
void AccessibilityTest::tempoBoxDescribesTheScreen_data()
{
    QTest::addColumn<QString>("typed"); // \b: BackSpace
    QTest::addColumn<int>("pageUps");
    QTest::addColumn<QString>("described");
    QTest::newRow("at start") << "" << 0 << "Rate: 1x. No result";
    QTest::newRow("a tempo") << "120" << 0 << "Rate: 1x. 4th notes: 2, 8th notes: 4";
    QTest::newRow("a tempo, then the rate")
        << "120" << 2 << "Rate: 1.2x. 4th notes: 2.4, 8th notes: 4.8";
    QTest::newRow("the tempo deleted") << "120\b\b\b" << 1 << "Rate: 1.1x. No result";
    // Not a number: the result on the screen stays, and so does its
    // description.
    QTest::newRow("a tempo, then not a number") << "90x" << 0 << "Rate: 1x. 4th notes: 1.5, 8th notes: 3";
}

void AccessibilityTest::tempoBoxDescribesTheScreen()
{
    QFETCH(QString, typed);
    QFETCH(int, pageUps);
    QFETCH(QString, described);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QAccessibleInterface* box = Accessible(form.txt_BPM);
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
        else
            QTest::keyClicks(form.txt_BPM, QString(c));
    }
    for (int i = 0; i < pageUps; ++i)
        QTest::keyClick(form.txt_BPM, Qt::Key_PageUp);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(box->text(QAccessible::Description), described);
#else
    // Orca 48 and 51 keep a description once read, and would say figures
    // gone from the screen: there the box has none.
    Q_UNUSED(described);
    QCOMPARE(box->text(QAccessible::Description), QString());
#endif
}

void AccessibilityTest::sliderValueIsTheRate()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QAccessibleInterface* slider = Accessible(form.Slider1);
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1x"));
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QAccessibleValueInterface* value = slider->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), 1.5);
    QCOMPARE(value->minimumValue().toDouble(), 0.1);
    QCOMPARE(value->maximumValue().toDouble(), 2.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 0.1);
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1.5x"));
    QCOMPARE(Accessible(form.Label4)->text(QAccessible::Name), QStringLiteral("Rate: 1.5x"));
}

// What a screen reader sets is a rate too, and it moves the slider as a
// write from the program does: Change, then the recompute.
void AccessibilityTest::settingTheValueMovesTheSlider()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QSignalSpy changes(form.Slider1, &TipSlider::Change);
    QAccessibleValueInterface* value = Accessible(form.Slider1)->valueInterface();
    value->setCurrentValue(1.5);
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));
    value->setCurrentValue(0.96); // between steps: the nearer one
    QCOMPARE(form.Slider1->value(), 10);
    QCOMPARE(value->currentValue().toDouble(), 1.0);
}

// The result has a text interface whose lines are its eight lines, one
// below the other; its name is still the whole text.
void AccessibilityTest::resultReadsLineByLine()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    const QString result = QString::fromLatin1(support::kResultFor120);
    QAccessibleInterface* label = Accessible(form.Label1);
    QCOMPARE(label->text(QAccessible::Name), result);
    QAccessibleTextInterface* text = label->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), result.size());
    QStringList lines;
    QList<int> tops;
    int offset = 0;
    while (offset < text->characterCount()) {
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, offset);
        QVERIFY(end > offset);
        lines << (line.endsWith(u'\n') ? line.chopped(1) : line);
        const QRect first = text->characterRect(start);
        QVERIFY(QRect(form.Label1->mapToGlobal(QPoint(0, 0)), form.Label1->size()).contains(first));
        QCOMPARE(text->offsetAtPoint(first.center()), start);
        tops << first.top();
        offset = end;
    }
    QCOMPARE(lines, result.split(u'\n'));
    QVERIFY(std::is_sorted(tops.cbegin(), tops.cend()));
    QCOMPARE(QSet<int>(tops.cbegin(), tops.cend()).size(), 8);
}

// Every element says each thing once: no text repeated between its name,
// description and value, and no two elements alike in role and name.
void AccessibilityTest::nothingIsAnnouncedTwice()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("96"));
    QAccessibleInterface* window = Accessible(&form);
    QSet<QString> seen;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        const QString name = child->text(QAccessible::Name);
        const QString description = child->text(QAccessible::Description);
        const QString value = child->text(QAccessible::Value);
        const QString where = child->object()->objectName();
        if (!name.isEmpty()) {
            QVERIFY2(name != description, qPrintable(where));
            QVERIFY2(name != value, qPrintable(where));
        }
        if (!description.isEmpty())
            QVERIFY2(description != value, qPrintable(where));
        const QString key = QString::number(child->role()) + QLatin1Char('/') + name;
        QVERIFY2(!seen.contains(key), qPrintable(where));
        seen.insert(key);
    }
    QVERIFY(seen.size() >= 8);
}

void AccessibilityTest::captionsLabelTheirControls()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    const auto labelledBy = [](QWidget* control) {
        QList<QObject*> labels;
        for (const auto& [iface, relation] : Accessible(control)->relations(QAccessible::Label))
            labels << iface->object();
        return labels;
    };
    QCOMPARE(labelledBy(form.txt_BPM), QList<QObject*>{form.Label2});
    QCOMPARE(labelledBy(form.Slider1), QList<QObject*>{form.Label4});
}

RAVOLT_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
