// What a screen reader finds in the window, through QAccessible.
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <optional>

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
    void resultTextIsThePlainText_data();
    void resultTextIsThePlainText();
    void nothingIsAnnouncedTwice();
    void captionsLabelTheirControls();
};

namespace {
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// One answer of textBeforeOffset, textAtOffset or textAfterOffset.
struct Piece {
    QString text;
    int start = -1;
    int end = -1;
};

bool operator==(const Piece& a, const Piece& b)
{
    return a.text == b.text && a.start == b.start && a.end == b.end;
}

char* toString(const Piece& p)
{
    return QTest::toString(QStringLiteral("\"%1\" [%2, %3)").arg(p.text).arg(p.start).arg(p.end));
}

enum class Where { Before, At, After };

Piece Ask(QAccessibleTextInterface* text, Where where, int offset,
          QAccessible::TextBoundaryType type)
{
    Piece p;
    switch (where) {
    case Where::Before:
        p.text = text->textBeforeOffset(offset, type, &p.start, &p.end);
        break;
    case Where::At:
        p.text = text->textAtOffset(offset, type, &p.start, &p.end);
        break;
    case Where::After:
        p.text = text->textAfterOffset(offset, type, &p.start, &p.end);
        break;
    }
    return p;
}

// The lines of `all` as a reader takes them: each with the line feed that
// ends it.
QList<Piece> LinesOf(const QString& all)
{
    QList<Piece> lines;
    int start = 0;
    while (start < all.size()) {
        const qsizetype feed = all.indexOf(u'\n', start);
        const int end = feed < 0 ? static_cast<int>(all.size()) : static_cast<int>(feed) + 1;
        lines.append({all.mid(start, end - start), start, end});
        start = end;
    }
    return lines;
}

// The word that `offset` lies in, if it lies in one: a run of letters and
// digits, a point between two digits included ("2.2").
std::optional<Piece> WordAt(const QString& all, int offset)
{
    const auto inWord = [&](int i) {
        if (i < 0 || i >= all.size())
            return false;
        if (all.at(i).isLetterOrNumber())
            return true;
        return all.at(i) == u'.' && i > 0 && i + 1 < all.size() && all.at(i - 1).isDigit() &&
               all.at(i + 1).isDigit();
    };
    if (!inWord(offset))
        return std::nullopt;
    int start = offset;
    int end = offset;
    while (inWord(start - 1))
        --start;
    while (inWord(end))
        ++end;
    return Piece{all.mid(start, end - start), start, end};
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
    // Not a number: the result on the screen stays, and the description
    // says what it is for rather than its figures as the tempo's.
    QTest::newRow("a tempo, then not a number")
        << "90x" << 0 << "Rate: 1x. 90x is not a number; the result is for 90 at 1x";
    QTest::newRow("not a number, then the rate")
        << "90x" << 2 << "Rate: 1.2x. 90x is not a number; the result is for 90 at 1x";
    QTest::newRow("not a number, then a number again")
        << "90x\b" << 1 << "Rate: 1.1x. 4th notes: 1.65, 8th notes: 3.3";
    QTest::newRow("never a number") << "-" << 0 << "Rate: 1x. - is not a number; no result";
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

// Whatever a reader asks of the result's text, by range, by character,
// word or line, or by place on the screen, is answered from the text as it
// reads: checked here against the label's plain text at every offset.
void AccessibilityTest::resultTextIsThePlainText_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<int>("pageUps");
    QTest::newRow("no result") << QString() << 0;
    QTest::newRow("whole figures") << "120" << 0;
    QTest::newRow("figures with decimals, at 1.1x") << "120" << 1;
    QTest::newRow("long figures") << "999999.5" << 3;
}

void AccessibilityTest::resultTextIsThePlainText()
{
    QFETCH(QString, tempo);
    QFETCH(int, pageUps);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    for (int i = 0; i < pageUps; ++i)
        QTest::keyClick(form.txt_BPM, Qt::Key_PageUp);
    const QString all = form.Label1->text();
    QCOMPARE(all.isEmpty(), tempo.isEmpty());
    QAccessibleTextInterface* text = Accessible(form.Label1)->textInterface();
    QVERIFY(text);
    const int n = static_cast<int>(all.size());
    QCOMPARE(text->characterCount(), n);

    // Every range, whole lines or not.
    for (int start = 0; start <= n; ++start) {
        for (int end = start; end <= n; ++end) {
            if (text->text(start, end) != all.mid(start, end - start)) {
                QCOMPARE(text->text(start, end), all.mid(start, end - start));
                QFAIL(qPrintable(QStringLiteral("text(%1, %2)").arg(start).arg(end)));
            }
        }
    }

    using B = QAccessible;
    const QList<Piece> lines = LinesOf(all);
    const auto lineOf = [&](int offset) {
        for (int i = 0; i < lines.size(); ++i) {
            if (offset < lines[i].end)
                return i;
        }
        return static_cast<int>(lines.size()) - 1; // the end of the text: in its last line
    };
    for (int offset = 0; offset <= n; ++offset) {
        const QByteArray where = "at offset " + QByteArray::number(offset);
        // Characters.
        const Piece none;
        const auto character = [&](int i) {
            return i >= 0 && i < n ? Piece{all.mid(i, 1), i, i + 1} : none;
        };
        const Piece charAt = Ask(text, Where::At, offset, B::CharBoundary);
        if (offset < n)
            QCOMPARE(charAt, character(offset));
        else
            QVERIFY2(charAt.text.isEmpty(), where);
        if (offset > 0)
            QCOMPARE(Ask(text, Where::Before, offset, B::CharBoundary), character(offset - 1));
        if (offset + 1 < n)
            QCOMPARE(Ask(text, Where::After, offset, B::CharBoundary), character(offset + 1));

        // Lines, with the line feed that ends each.
        if (n > 0) {
            const int line = lineOf(offset);
            QCOMPARE(Ask(text, Where::At, offset, B::LineBoundary), lines[line]);
            if (line > 0)
                QCOMPARE(Ask(text, Where::Before, offset, B::LineBoundary), lines[line - 1]);
            else
                QVERIFY2(Ask(text, Where::Before, offset, B::LineBoundary).text.isEmpty(), where);
            if (line + 1 < lines.size())
                QCOMPARE(Ask(text, Where::After, offset, B::LineBoundary), lines[line + 1]);
            else
                QVERIFY2(Ask(text, Where::After, offset, B::LineBoundary).text.isEmpty(), where);
        }

        // Words: inside one, that word; at the end of the text, the last.
        if (const auto word = WordAt(all, offset))
            QCOMPARE(Ask(text, Where::At, offset, B::WordBoundary), *word);
        if (offset == n && n > 0)
            QCOMPARE(Ask(text, Where::At, offset, B::WordBoundary), *WordAt(all, n - 1));

        // Whatever the boundary, a piece is the text between its offsets,
        // and the one at an offset holds it.
        for (const auto type : {B::CharBoundary, B::WordBoundary, B::SentenceBoundary,
                                B::ParagraphBoundary, B::LineBoundary}) {
            for (const Where w : {Where::Before, Where::At, Where::After}) {
                const Piece p = Ask(text, w, offset, type);
                if (p.text.isEmpty())
                    continue;
                QVERIFY2(p.start >= 0 && p.start < p.end && p.end <= n, where);
                QCOMPARE(p.text, all.mid(p.start, p.end - p.start));
                if (w == Where::At && offset < n)
                    QVERIFY2(p.start <= offset && offset < p.end, where);
                if (w == Where::Before)
                    QVERIFY2(p.end <= offset, where);
                if (w == Where::After)
                    QVERIFY2(p.start > offset, where);
            }
        }
    }

    // Places on the screen: each character is where its line is drawn, left
    // of the next, and found again at its centre; nothing is found outside.
    const QRect label(form.Label1->mapToGlobal(QPoint(0, 0)), form.Label1->size());
    for (int offset = 0; offset < n; ++offset) {
        if (all.at(offset) == u'\n')
            continue;
        const QByteArray where = "character " + QByteArray::number(offset);
        const QRect r = text->characterRect(offset);
        QVERIFY2(!r.isEmpty() && label.contains(r), where);
        QCOMPARE(text->offsetAtPoint(r.center()), offset);
        if (offset > 0 && all.at(offset - 1) != u'\n') {
            const QRect before = text->characterRect(offset - 1);
            QCOMPARE(r.top(), before.top());
            QVERIFY2(qAbs(r.left() - (before.right() + 1)) <= 1, where);
        }
    }
    // ... and where it is drawn: each character but a space has ink in its
    // box, and all the ink is in the boxes (a pixel's blur either side), ink
    // being what the text adds to what lies beneath the label.
    const QImage drawn = form.Label1->grab().toImage();
    form.Label1->setText(QString());
    const QImage beneath = form.Label1->grab().toImage();
    form.Label1->setText(all);
    QCOMPARE(beneath.size(), drawn.size());
    const auto inked = [&](int x, int y) {
        return drawn.valid(x, y) && drawn.pixel(x, y) != beneath.pixel(x, y);
    };
    QList<QRect> boxes;
    for (int offset = 0; offset < n; ++offset) {
        if (all.at(offset) == u'\n')
            continue;
        const QRect box(form.Label1->mapFromGlobal(text->characterRect(offset).topLeft()),
                        text->characterRect(offset).size());
        boxes << box.adjusted(-1, 0, 1, 0);
        if (all.at(offset).isSpace())
            continue;
        bool any = false;
        for (int y = box.top(); y <= box.bottom() && !any; ++y) {
            for (int x = box.left(); x <= box.right() && !any; ++x)
                any = inked(x, y);
        }
        QVERIFY2(any, qPrintable(QStringLiteral("no ink in the box of character %1 '%2'")
                                     .arg(offset)
                                     .arg(all.at(offset))));
    }
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QPoint at(x, y);
            if (inked(x, y) && std::none_of(boxes.cbegin(), boxes.cend(),
                                            [&](const QRect& b) { return b.contains(at); }))
                QFAIL(qPrintable(
                    QStringLiteral("ink outside every character's box at %1, %2").arg(x).arg(y)));
        }
    }
    QCOMPARE(text->characterRect(n), QRect());
    QCOMPARE(text->offsetAtPoint(label.bottomRight() + QPoint(2, 2)), -1);
    QCOMPARE(text->offsetAtPoint(label.topLeft() - QPoint(2, 2)), -1);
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
