// Copying the result from its context menu, and the tempo box's own copy.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <memory>

#include "prompt_waits.h"
#include "window_test_support.h"

class CopyResultTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QGuiApplication::clipboard()->clear(); }
    void copyPutsTheResultOnTheClipboard();
    void copyIsDisabledWithoutAResult();
    void tempoBoxKeepsItsOwnCopy();
    void tempoBoxMenuCopiesTheResult_data();
    void tempoBoxMenuCopiesTheResult();
    void tempoBoxMenuHasTheLineEditsEntries_data();
    void tempoBoxMenuHasTheLineEditsEntries();
};

namespace {

// A context menu asked for on `widget` as the window system reports a right
// click or the Menu key; the menu once it is up.
QMenu* OpenMenu(QWidget* widget, QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    const QPoint at(5, 5);
    QContextMenuEvent event(reason, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            prompt::kAnswerMs))
        return nullptr;
    return menu;
}

enum Opening { RightClick, MenuKey, ShiftF10 };

QAction* CopyAction(QMenu* menu)
{
    const auto actions = menu->actions();
    return actions.size() == 1 && actions.front()->text() == QStringLiteral("Copy")
               ? actions.front()
               : nullptr;
}

} // namespace

void CopyResultTest::copyPutsTheResultOnTheClipboard()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    form.txt_BPM->setSelection(1, 1);
    QMenu* menu = OpenMenu(form.Label1);
    QVERIFY2(menu, "no menu opened");
    QAction* copy = CopyAction(menu);
    QVERIFY(copy);
    QVERIFY(copy->isEnabled());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(support::kResultFor120));
    // The focus came back to the tempo box as it was left.
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("2"));
    QVERIFY(!form.Label1->hasFocus());
}

void CopyResultTest::copyIsDisabledWithoutAResult()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QMenu* menu = OpenMenu(form.Label1);
    QVERIFY2(menu, "no menu opened");
    QAction* copy = CopyAction(menu);
    QVERIFY(copy);
    QVERIFY(!copy->isEnabled());
    menu->close();
    // With a result the same menu offers it again.
    QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
    menu = OpenMenu(form.Label1);
    QVERIFY2(menu, "no menu opened");
    QVERIFY(CopyAction(menu)->isEnabled());
    menu->close();
}

void CopyResultTest::tempoBoxKeepsItsOwnCopy()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("133.3"));
    form.txt_BPM->setSelection(0, 3);
    QTest::keyClick(form.txt_BPM, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("133"));
}

void CopyResultTest::tempoBoxMenuCopiesTheResult_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("tempo");
    QTest::newRow("right click") << int(RightClick) << "120";
    QTest::newRow("Menu key") << int(MenuKey) << "120";
    QTest::newRow("Shift+F10") << int(ShiftF10) << "120";
    QTest::newRow("Shift+F10, no result") << int(ShiftF10) << "";
    QTest::newRow("right click, no number") << int(RightClick) << "x";
}

// The tempo box's own menu, its usual entries and "Copy result" below them,
// enabled when there is a result to copy; the focus and the selection come
// back to the box as they were.
void CopyResultTest::tempoBoxMenuCopiesTheResult()
{
    QFETCH(int, how);
    QFETCH(QString, tempo);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, tempo);
    form.txt_BPM->selectAll();
    QMenu* menu = nullptr;
    if (how == ShiftF10) {
        QTest::keyClick(form.txt_BPM, Qt::Key_F10, Qt::ShiftModifier);
        WAIT_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), "the menu");
    } else {
        menu = OpenMenu(form.txt_BPM,
                        how == RightClick ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard);
        QVERIFY2(menu, "no menu opened");
    }
    const auto actions = menu->actions();
    QVERIFY(actions.size() > 5);
    QVERIFY(std::any_of(actions.cbegin(), actions.cend(), [](QAction* a) {
        return a->text().startsWith(QStringLiteral("Select All"));
    }));
    QAction* copy = actions.last();
    QCOMPARE(copy->text(), QStringLiteral("Copy result"));
    const bool hasResult = !form.Label1->text().isEmpty();
    QCOMPARE(copy->isEnabled(), hasResult);
    if (hasResult) {
        QTest::keyClick(menu, Qt::Key_Up); // from the top, round to the last entry
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    QCOMPARE(QGuiApplication::clipboard()->text(), form.Label1->text());
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->selectedText(), tempo);
}

void CopyResultTest::tempoBoxMenuHasTheLineEditsEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("empty box, empty clipboard") << "" << 0 << 0 << "" << false;
    QTest::newRow("text, nothing selected") << "120" << 3 << 0 << "7" << false;
    QTest::newRow("part selected") << "120" << 1 << 1 << "7" << false;
    QTest::newRow("all selected") << "120" << 0 << 3 << "" << false;
    QTest::newRow("read-only, part selected") << "120" << 1 << 1 << "7" << true;
}

// The box's own menu, made without asking the clipboard, has the line edit's
// entries in its order, each enabled alike; only Paste is offered whatever
// the clipboard holds.
void CopyResultTest::tempoBoxMenuHasTheLineEditsEntries()
{
    QFETCH(QString, typed);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, clipboard);
    QFETCH(bool, readOnly);
    TempoBox box;
    QTest::keyClicks(&box, typed);
    box.setSelection(selectFrom, selectLength);
    box.setReadOnly(readOnly);
    QGuiApplication::clipboard()->setText(clipboard);
    const std::unique_ptr<QMenu> ours(box.createEditMenu());
    const std::unique_ptr<QMenu> lineEdits(box.createStandardContextMenu());
    const auto entries = [](const QMenu& menu, bool pasteAsOffered) {
        QStringList out;
        for (const QAction* action : menu.actions()) {
            const bool paste = action->text().startsWith(QLineEdit::tr("&Paste"));
            out << (action->isSeparator()
                        ? QStringLiteral("--")
                        : action->text() +
                              QLatin1String(action->isEnabled() || (paste && pasteAsOffered)
                                                ? " (enabled)"
                                                : " (disabled)"));
        }
        return out;
    };
    QCOMPARE(entries(*ours, false), entries(*lineEdits, !readOnly));
    // The entries do what the line edit's do: Select All, then Delete.
    const auto action = [&](const char* text) {
        const auto actions = ours->actions();
        const auto found = std::find_if(actions.cbegin(), actions.cend(), [&](QAction* a) {
            return a->text().startsWith(QLineEdit::tr(text));
        });
        return found == actions.cend() ? nullptr : *found;
    };
    QAction* selectAll = action("Select All");
    QVERIFY(selectAll);
    if (selectAll->isEnabled()) {
        selectAll->trigger();
        QCOMPARE(box.selectedText(), typed);
    }
    if (QAction* del = action("Delete"); del && del->isEnabled()) {
        del->trigger();
        QCOMPARE(box.text(), QString());
    }
}

RAVOLT_TEST_MAIN(CopyResultTest)
#include "copy_result_test.moc"
