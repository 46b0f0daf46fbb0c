// Pasting, and the tempo box's menu, while another program owns the
// clipboard and the primary selection: one that answers, and one that has
// stopped answering, as a hung program does. Qt gives up on each request to
// such an owner after 5 s, with the window frozen meanwhile. Run on a
// private X server, with tests/window/clipboard_owner as the other program.
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

#include "prompt_waits.h"
#include "window_test_support.h"

class StalledClipboardTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void rightClickOpensTheMenuAtOnce();
    void pasteFromAnOwnerThatDoesNotAnswer_data();
    void pasteFromAnOwnerThatDoesNotAnswer();
    void pasteFromAnOwnerThatAnswers_data();
    void pasteFromAnOwnerThatAnswers();

  private:
    bool startOwner(const char* how);
    std::unique_ptr<QProcess> m_owner;
};

namespace {

// How long Qt waits for an owner's answer before it gives up.
constexpr qint64 kOneWaitMs = 5000;

QAction* PasteAction(QMenu* menu)
{
    const auto actions = menu->actions();
    const auto paste = std::find_if(actions.cbegin(), actions.cend(), [](QAction* action) {
        return action->text().startsWith(QLineEdit::tr("&Paste"));
    });
    return paste == actions.cend() ? nullptr : *paste;
}

enum Paste { CtrlV, ShiftInsert, CtrlShiftInsert, MiddleClick, MenuPaste };

// Pastes into the box as `how` does, and returns once the box has handled
// it: false if the menu had no Paste to choose.
bool DoPaste(TempoBox* box, int how)
{
    switch (how) {
    case CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case ShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case CtrlShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case MiddleClick:
        QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
        break;
    case MenuPaste: {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = menu ? PasteAction(menu) : nullptr;
        const bool offered = paste && paste->isEnabled();
        if (offered)
            paste->trigger();
        if (menu)
            menu->close();
        return offered;
    }
    }
    return true;
}

void AddPasteRows()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Ctrl+V") << int(CtrlV);
    QTest::newRow("Shift+Insert") << int(ShiftInsert);
    QTest::newRow("Ctrl+Shift+Insert, the selection") << int(CtrlShiftInsert);
    QTest::newRow("middle click, the selection") << int(MiddleClick);
    QTest::newRow("Paste in the box's menu") << int(MenuPaste);
}

} // namespace

void StalledClipboardTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
}

void StalledClipboardTest::cleanup()
{
    if (m_owner) {
        m_owner->kill();
        m_owner->waitForFinished(5000);
        m_owner.reset();
    }
}

// Starts the other program, `how` being "silent" or "answering", and waits
// until it owns both selections and this program has heard so.
bool StalledClipboardTest::startOwner(const char* how)
{
    QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::changed);
    m_owner = std::make_unique<QProcess>();
    m_owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_owner->start(QCoreApplication::applicationDirPath() + QStringLiteral("/clipboard_owner"),
                   {QString::fromLatin1(how)});
    QElapsedTimer clock;
    clock.start();
    while (!m_owner->canReadLine() && clock.elapsed() < prompt::kAnswerMs)
        m_owner->waitForReadyRead(100);
    if (m_owner->readLine() != "owning\n") {
        qWarning("the clipboard's owner did not say in %d ms that it owned the selections",
                 prompt::kAnswerMs);
        return false;
    }
    const auto heard = [&](QClipboard::Mode mode) {
        return std::any_of(changes.cbegin(), changes.cend(), [mode](const QList<QVariant>& args) {
            return args.at(0).value<QClipboard::Mode>() == mode;
        });
    };
    if (!QTest::qWaitFor(
            [&] { return heard(QClipboard::Clipboard) && heard(QClipboard::Selection); },
            prompt::kAnswerMs)) {
        qWarning("waited %d ms for the change of the clipboard's and the selection's owners",
                 prompt::kAnswerMs);
        return false;
    }
    return true;
}

// The menu's entries are there at once: whether the clipboard holds text
// is not asked of its owner, so Paste is offered whatever it holds.
void StalledClipboardTest::rightClickOpensTheMenuAtOnce()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    form.txt_BPM->setSelection(1, 1);
    QVERIFY(startOwner("silent"));
    const QPoint at = form.txt_BPM->mapToGlobal(form.txt_BPM->rect().center());
    QVERIFY(support::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    WAIT_COMPARE(QCursor::pos(), at);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    // Half of one wait: an answer the window waited for would take longer.
    // A window that waits cannot look for the menu meanwhile, so the clock
    // says how long the wait was.
    QMenu* menu = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
        kOneWaitMs / 2);
    const qint64 took = clock.elapsed();
    qInfo("the menu opened %lld ms after the right click", took);
    QVERIFY2(opened && took < kOneWaitMs / 2,
             qPrintable((opened ? QStringLiteral("the menu opened after %1 ms")
                                : QStringLiteral("no menu %1 ms after the right click"))
                            .arg(took)));
    QAction* paste = PasteAction(menu);
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    QTest::keyClick(menu, Qt::Key_Escape);
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("120"));
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("2"));
}

void StalledClipboardTest::pasteFromAnOwnerThatDoesNotAnswer_data() { AddPasteRows(); }

// One wait at most, and then the box is as it was and takes keys again.
void StalledClipboardTest::pasteFromAnOwnerThatDoesNotAnswer()
{
    QFETCH(int, how);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    form.txt_BPM->setSelection(1, 1);
    QVERIFY(startOwner("silent"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(DoPaste(form.txt_BPM, how), "the menu had no Paste to choose");
    const qint64 took = clock.elapsed();
    qInfo("the paste returned after %lld ms", took);
    QVERIFY2(took < kOneWaitMs + kOneWaitMs / 2,
             qPrintable(QStringLiteral("the paste returned after %1 ms").arg(took)));
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("120"));
    if (how != MiddleClick) // which places the caret where it is pressed
        QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("2"));
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("9"));
    QCOMPARE(form.txt_BPM->text().size(), how == MiddleClick ? 4 : 3);
}

void StalledClipboardTest::pasteFromAnOwnerThatAnswers_data() { AddPasteRows(); }

// The owner's text arrives in the box, in place of the selection.
void StalledClipboardTest::pasteFromAnOwnerThatAnswers()
{
    QFETCH(int, how);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(startOwner("answering"));
    QVERIFY2(DoPaste(form.txt_BPM, how), "the menu had no Paste to choose");
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("150"));
    QCOMPARE(form.Label1->text(), support::CoreResult(10, QStringLiteral("150")));
}

RAVOLT_TEST_MAIN(StalledClipboardTest)
#include "stalled_clipboard_test.moc"
