// A long random session on the real window: typing, editing, the clipboard,
// the slider and the check box, by mouse and keyboard, in any order. After
// every event the window must still tell the truth. RAVOLT_SOAK_EVENTS and
// RAVOLT_SOAK_KEY change the length and the random sequence; a failure names
// both, so it can be replayed.
#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include "window_test_support.h"

namespace {

int Events()
{
    return qEnvironmentVariableIsSet("RAVOLT_SOAK_EVENTS")
               ? qEnvironmentVariableIntValue("RAVOLT_SOAK_EVENTS")
               : 20000;
}

bool IsClean(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Control)
            return false;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

QtMessageHandler g_testLog = nullptr;

// The offscreen platform cannot raise a window and says so each time the
// slider's tip is shown; counted by Qt Test, those lines alone would reach
// its cap of warnings in a long run and end it before its summary.
void DropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    g_testLog(type, context, message);
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

  public:
    // Qt Test gives a test function 300 s unless told otherwise, read when
    // the run starts; a long session gets time in proportion to its length.
    SoakTest()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT",
                    QByteArray::number(std::max<qint64>(300000, qint64(Events()) * 5)));
    }

  private slots:
    void initTestCase() { g_testLog = qInstallMessageHandler(DropRaiseWarning); }
    void cleanupTestCase() { qInstallMessageHandler(g_testLog); }
    void randomSession();
};

namespace {

class Session {
  public:
    Session(Form1& form, quint32 key) : m_form(form), m_random(key) {}

    // Performs one random event and returns what it was, for the report.
    QString step()
    {
        switch (pick(17)) {
        case 0:
        case 1:
        case 2:
            return typeText(pickFrom(QStringLiteral("0123456789")));
        case 3:
            return typeText(pickFrom(QStringLiteral(".,eE+- xa\t")));
        case 4: {
            static const QStringList unusual{QStringLiteral("é"), QStringLiteral("٣"),
                                             QStringLiteral("½"), QStringLiteral("\u00a0"),
                                             QStringLiteral("😀"), QStringLiteral("\u066b"),
                                             QStringLiteral("１")};
            return typeText(unusual.at(pick(unusual.size())));
        }
        case 5: {
            static const QList<std::pair<int, Qt::KeyboardModifiers>> keys{
                {Qt::Key_Return, {}},
                {Qt::Key_Escape, {}},
                {Qt::Key_Left, {}},
                {Qt::Key_Right, {}},
                {Qt::Key_Up, {}},
                {Qt::Key_PageDown, {}},
                {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Y, Qt::ControlModifier},
                {Qt::Key_Left, Qt::ShiftModifier},
                {Qt::Key_F1, {}}};
            const auto [key, modifiers] = keys.at(pick(keys.size()));
            return press(key, modifiers);
        }
        case 6:
            return press(pickFrom({Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End}));
        case 7:
            return press(Qt::Key_A, Qt::ControlModifier);
        case 8:
            return press(Qt::Key_X, Qt::ControlModifier);
        case 9:
            return paste();
        case 10:
            return sliderPress();
        case 11:
        case 12:
            return sliderDrag();
        case 13:
            return sliderRelease();
        case 14:
            return trackClick();
        case 15:
            return toggleReset();
        default:
            return press(pick(2) ? Qt::Key_Tab : Qt::Key_Backtab);
        }
    }

    bool holding() const { return m_holding; }
    QString finish() { return sliderRelease(); }

  private:
    int pick(qsizetype n) { return static_cast<int>(m_random.bounded(static_cast<quint32>(n))); }
    QString pickFrom(const QString& s) { return s.at(pick(s.size())); }
    Qt::Key pickFrom(std::initializer_list<Qt::Key> keys)
    {
        return keys.begin()[pick(keys.size())];
    }

    QWidget* focus() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : &m_form;
    }

    QString typeText(const QString& text)
    {
        // One key event carrying the whole text, as an input method would
        // deliver a character outside the basic plane.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(focus(), &press);
        QApplication::sendEvent(focus(), &release);
        return QStringLiteral("type \"%1\"").arg(text);
    }

    QString press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focus(), static_cast<Qt::Key>(key), modifiers);
        return QStringLiteral("key %1 mod %2").arg(key).arg(modifiers.toInt());
    }

    QString paste()
    {
        static const QString pool = QStringLiteral("0123456789.,eE+- \t\nxyé😀");
        QString text;
        for (int i = pick(41); i > 0; --i)
            text += pickFrom(pool);
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_V, Qt::ControlModifier);
        return QStringLiteral("paste \"%1\"").arg(text);
    }

    QString sliderPress()
    {
        if (m_holding)
            return sliderDrag();
        m_at = support::ThumbCentre(m_form.Slider1);
        QTest::mousePress(m_form.Slider1, Qt::LeftButton, {}, m_at);
        m_holding = true;
        return QStringLiteral("press thumb");
    }

    QString sliderDrag()
    {
        if (!m_holding)
            return sliderPress();
        m_at.rx() += pick(41) - 20;
        m_at.setY(m_form.Slider1->height() / 2 + pick(21) - 10);
        QTest::mouseMove(m_form.Slider1, m_at);
        return QStringLiteral("drag to %1,%2").arg(m_at.x()).arg(m_at.y());
    }

    QString sliderRelease()
    {
        if (!m_holding)
            return QStringLiteral("nothing to release");
        QTest::mouseRelease(m_form.Slider1, Qt::LeftButton, {}, m_at);
        m_holding = false;
        return QStringLiteral("release thumb");
    }

    // A user's button can hold only one thing: let go of the thumb first.
    QString trackClick()
    {
        sliderRelease();
        const QRect thumb = m_form.Slider1->thumbRect();
        int x = pick(m_form.Slider1->width());
        if (x >= thumb.left() && x <= thumb.right())
            x = thumb.left() > 4 ? thumb.left() / 2 : thumb.right() + 4;
        QTest::mouseClick(m_form.Slider1, Qt::LeftButton, {}, QPoint(x, thumb.center().y()));
        return QStringLiteral("track click at %1").arg(x);
    }

    QString toggleReset()
    {
        sliderRelease();
        if (pick(2)) {
            QTest::mouseClick(m_form.Check1, Qt::LeftButton);
            return QStringLiteral("click Reset");
        }
        if (QApplication::focusWidget() != m_form.Check1)
            QTest::keyClick(focus(), Qt::Key_Backtab);
        QTest::keyClick(focus(), Qt::Key_Space);
        return QStringLiteral("space on Reset");
    }

    Form1& m_form;
    QRandomGenerator m_random;
    bool m_holding = false;
    QPoint m_at;
};

} // namespace

void SoakTest::randomSession()
{
    const int events = Events();
    const quint32 key = qEnvironmentVariableIsSet("RAVOLT_SOAK_KEY")
                            ? static_cast<quint32>(qEnvironmentVariableIntValue("RAVOLT_SOAK_KEY"))
                            : 20261222u;
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    Session session(form, key);
    QSignalSpy recomputes(&form, &Form1::recomputed);
    int edits = 0, moves = 0, results = 0;

    for (int step = 0; step < events; ++step) {
        const QString textBefore = form.txt_BPM->text();
        const QString resultBefore = form.Label1->text();
        const bool resetChecked = form.Check1->isChecked();
        const int positionBefore = form.Slider1->value();
        const QString what =
            step + 1 == events && session.holding() ? session.finish() : session.step();
        if (step % 64 == 0)
            QCoreApplication::processEvents(); // let the window paint now and then

        const QString where = QStringLiteral("key %1, step %2 (%3)").arg(key).arg(step).arg(what);
        const QString tempo = form.txt_BPM->text();
        const int position = form.Slider1->value();
        const auto expected = ravolt::ComputeDisplay(position, tempo.toStdString(), {"."});
        const QString tip = QString::fromStdString(expected.sliderTipText);

        QVERIFY2(form.Label4->text() == QStringLiteral("Rate: ") + tip, qPrintable(where));
        QVERIFY2(form.Slider1->tipText() == tip, qPrintable(where));
        // Six characters at most, none of them a control character or half of one.
        QVERIFY2(tempo.toUcs4().size() <= 6, qPrintable(where));
        QVERIFY2(IsClean(tempo), qPrintable(where));
        QVERIFY2(QApplication::focusWidget() != form.Slider1, qPrintable(where));
        switch (expected.result.kind) {
        case ravolt::ResultKind::Clear:
            QVERIFY2(form.Label1->text().isEmpty(), qPrintable(where));
            break;
        case ravolt::ResultKind::Replace:
            QVERIFY2(form.Label1->text() == QString::fromStdString(expected.result.text),
                     qPrintable(where));
            break;
        case ravolt::ResultKind::Keep:
            QVERIFY2(form.Label1->text() == resultBefore, qPrintable(where));
            break;
        }
        if (resetChecked && tempo != textBefore)
            QVERIFY2(position == 10, qPrintable(where));
        edits += tempo != textBefore;
        moves += position != positionBefore;
        results += form.Label1->text() != resultBefore;
    }
    // Proof that the session went where it should: a run that never edits,
    // moves or shows anything would pass the checks above trivially.
    qInfo("%d events: %d tempo edits, %d slider moves, %d result changes, %lld recomputes", events,
          edits, moves, results, static_cast<long long>(recomputes.count()));
    QVERIFY(edits > events / 10);
    QVERIFY(moves > events / 20);
    QVERIFY(results > events / 20);
}

RAVOLT_TEST_MAIN(SoakTest)
#include "soak_test.moc"
