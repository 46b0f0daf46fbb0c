// Every entry of the tempo box's menu and of the result's menu, chosen as a
// user chooses it (the pointer or the keys, through the X server by
// xdotool), and what it did read back: the box's text, and the clipboard as
// another X client gets it (xclip). The clipboard starts owned by another
// program (tests/window/clipboard_owner, holding "150"), so an entry that
// should leave it alone is seen to.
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

class MenuEntriesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tempoBoxEntries_data();
    void tempoBoxEntries();
    void resultCopy_data();
    void resultCopy();

  private:
    std::unique_ptr<QProcess> m_owner;
};

namespace {

const QString kOwnersText = QStringLiteral("150"); // what clipboard_owner holds

// The clipboard's text as another X client is given it. The owner may be
// this very program, which answers only while its event loop runs: the wait
// runs it.
QString ClipboardOfAnotherClient()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000)) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("<xclip had no answer in 5 s>");
    }
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return QStringLiteral("<no text: %1>")
            .arg(QString::fromLocal8Bit(xclip.readAllStandardError()).trimmed());
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

bool Keys(const QStringList& keys)
{
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")};
    return support::Xdotool(arguments + keys);
}

bool Type(const QString& text)
{
    return support::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("20"), QStringLiteral("--"), text});
}

// xdotool's --sync would wait for ever when the pointer is there already.
bool MoveTo(QPoint global)
{
    return support::Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                             QString::number(global.y())}) &&
           QTest::qWaitFor([&] { return QCursor::pos() == global; }, prompt::kAnswerMs);
}

QMenu* OpenPopup()
{
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
        prompt::kAnswerMs);
    return menu;
}

QAction* Entry(QMenu* menu, const QString& label)
{
    const auto actions = menu->actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(), [&](QAction* a) {
        return !a->isSeparator() &&
               a->text().section(QLatin1Char('\t'), 0, 0).remove(u'&') == label;
    });
    return found == actions.cend() ? nullptr : *found;
}

enum How { Pointer, Keyboard };

// Chooses `entry` in the open `menu`: a click on it, or Down from the
// highlighted entry (from the top when none is) to it and Return.
bool Choose(QMenu* menu, QAction* entry, How how)
{
    if (how == Pointer) {
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(entry).center());
        return MoveTo(at) &&
               QTest::qWaitFor([&] { return menu->activeAction() == entry; }, prompt::kAnswerMs) &&
               support::Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    QList<QAction*> reachable;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->isEnabled() && a->isVisible())
            reachable << a;
    }
    const int from = static_cast<int>(reachable.indexOf(menu->activeAction()));
    const int to = static_cast<int>(reachable.indexOf(entry));
    if (to < 0)
        return false;
    QStringList keys;
    for (int i = from; i < to; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    return Keys(keys);
}

} // namespace

void MenuEntriesTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QVERIFY2(support::Xdotool({QStringLiteral("version")}), "xdotool is missing");
    QVERIFY2(support::RunTool(QStringLiteral("xclip"), {QStringLiteral("-version")}),
             "xclip is missing");
}

// Another program owns the clipboard, and this one has heard so.
void MenuEntriesTest::init()
{
    QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::changed);
    m_owner = std::make_unique<QProcess>();
    m_owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_owner->start(QCoreApplication::applicationDirPath() + QStringLiteral("/clipboard_owner"),
                   {QStringLiteral("answering")});
    QElapsedTimer clock;
    clock.start();
    while (!m_owner->canReadLine() && clock.elapsed() < prompt::kAnswerMs)
        m_owner->waitForReadyRead(100);
    QCOMPARE(m_owner->readLine(), QByteArray("owning\n"));
    WAIT_VERIFY(!QGuiApplication::clipboard()->ownsClipboard() && changes.count() > 0,
                "the clipboard's new owner to be heard of");
    QCOMPARE(ClipboardOfAnotherClient(), kOwnersText);
}

void MenuEntriesTest::cleanup()
{
    if (m_owner) {
        m_owner->kill();
        m_owner->waitForFinished(5000);
        m_owner.reset();
    }
}

void MenuEntriesTest::tempoBoxEntries_data()
{
    QTest::addColumn<QStringList>("before"); // keys pressed after typing 120
    QTest::addColumn<QString>("edited");     // the box's text after them
    QTest::addColumn<QString>("selected");   // and its selection
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("text");      // the box's text after the entry
    QTest::addColumn<QString>("clipboard"); // as another client reads it after
    QTest::addColumn<QString>("typed");     // typed after: lands on the selection

    const QStringList none;
    const QStringList lastTwo{QStringLiteral("shift+Left"), QStringLiteral("shift+Left")};
    const QStringList middle{QStringLiteral("Left"), QStringLiteral("shift+Left")};
    const QStringList rubbedOut{QStringLiteral("BackSpace")};
    const QStringList undone{QStringLiteral("BackSpace"), QStringLiteral("ctrl+z")};
    const char* owners = "150"; // the other program's, untouched
    const char* result = support::kResultFor120;
    struct Row {
        const char* name;
        QStringList before;
        const char* edited;
        const char* selected;
        const char* entry;
        How how;
        const char* text;
        const char* clipboard;
        const char* typed;
    };
    // clang-format off
    const Row rows[] = {
        {"Undo, by the keys",           rubbedOut, "12",  "",    "Undo",        Keyboard, "120",  owners, ""},
        {"Redo, by the pointer",        undone,    "120", "",    "Redo",        Pointer,  "12",   owners, ""},
        {"Cut, by the pointer",         lastTwo,   "120", "20",  "Cut",         Pointer,  "1",    "20",   ""},
        {"Copy, by the keys",           middle,    "120", "2",   "Copy",        Keyboard, "120",  "2",    ""},
        {"Paste, by the keys",          lastTwo,   "120", "20",  "Paste",       Keyboard, "1150", owners, ""},
        {"Delete, by the pointer",      middle,    "120", "2",   "Delete",      Pointer,  "10",   owners, ""},
        {"Select All, by the keys",     none,      "120", "",    "Select All",  Keyboard, "120",  owners, "7"},
        {"Copy result, by the pointer", none,      "120", "",    "Copy result", Pointer,  "120",  result, ""},
        {"Copy result, by the keys",    middle,    "120", "2",   "Copy result", Keyboard, "120",  result, ""},
    };
    // clang-format on
    for (const Row& r : rows) {
        QTest::newRow(r.name) << r.before << QString::fromLatin1(r.edited)
                              << QString::fromLatin1(r.selected) << QString::fromLatin1(r.entry)
                              << int(r.how) << QString::fromLatin1(r.text)
                              << QString::fromLatin1(r.clipboard) << QString::fromLatin1(r.typed);
    }
}

// The menu opened as a user opens it: the Menu key for an entry chosen by
// the keys, a right click for one chosen by the pointer.
void MenuEntriesTest::tempoBoxEntries()
{
    QFETCH(QStringList, before);
    QFETCH(QString, edited);
    QFETCH(QString, selected);
    QFETCH(QString, entry);
    QFETCH(int, how);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, typed);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(Type(QStringLiteral("120")));
    WAIT_COMPARE(form.txt_BPM->text(), QStringLiteral("120"));
    if (!before.isEmpty())
        QVERIFY(Keys(before));
    WAIT_COMPARE(form.txt_BPM->text(), edited);
    WAIT_COMPARE(form.txt_BPM->selectedText(), selected);
    if (how == Pointer) {
        QVERIFY(MoveTo(form.txt_BPM->mapToGlobal(form.txt_BPM->rect().center())));
        QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    } else {
        QVERIFY(Keys({QStringLiteral("Menu")}));
    }
    QMenu* menu = OpenPopup();
    QVERIFY2(menu, "no menu opened");
    QAction* action = Entry(menu, entry);
    QVERIFY2(action, qPrintable(QStringLiteral("no entry %1").arg(entry)));
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("%1 is not offered").arg(entry)));
    QVERIFY(Choose(menu, action, How(how)));
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    WAIT_COMPARE(form.txt_BPM->text(), text);
    QCOMPARE(ClipboardOfAnotherClient(), clipboard);
    // The focus is back in the box, and the result follows its text.
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.Label1->text(), support::CoreResult(10, form.txt_BPM->text()));
    if (entry == QLatin1String("Copy result") || entry == QLatin1String("Copy"))
        QCOMPARE(form.txt_BPM->selectedText(), selected);
    if (!typed.isEmpty()) {
        QVERIFY(Type(typed));
        WAIT_COMPARE(form.txt_BPM->text(), typed);
    }
}

void MenuEntriesTest::resultCopy_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("by the pointer") << int(Pointer);
    QTest::newRow("by the keys") << int(Keyboard);
}

// The result's one entry, after a right click on the result.
void MenuEntriesTest::resultCopy()
{
    QFETCH(int, how);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QVERIFY(Type(QStringLiteral("120")));
    WAIT_COMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
    QVERIFY(MoveTo(form.Label1->mapToGlobal(QPoint(10, 6))));
    QVERIFY(support::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QMenu* menu = OpenPopup();
    QVERIFY2(menu, "no menu opened");
    QAction* copy = Entry(menu, QStringLiteral("Copy"));
    QVERIFY(copy);
    // The entry is highlighted once the button is up: Return alone takes it.
    WAIT_VERIFY(menu->activeAction() == copy, "Copy highlighted");
    QCOMPARE(ClipboardOfAnotherClient(), kOwnersText); // opening copied nothing
    QVERIFY(Choose(menu, copy, How(how)));
    WAIT_VERIFY(!menu->isVisible(), "the menu to close");
    QCOMPARE(ClipboardOfAnotherClient(), QString::fromLatin1(support::kResultFor120));
    WAIT_COMPARE(QApplication::focusWidget(), form.txt_BPM);
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("120"));
}

RAVOLT_TEST_MAIN(MenuEntriesTest)
#include "menu_entries_test.moc"
