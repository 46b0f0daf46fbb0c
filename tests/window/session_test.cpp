// Scripted sessions: what the window shows as a user types, drags and clicks.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "window_test_support.h"

using support::CoreResult;

class SessionTest : public QObject {
    Q_OBJECT

  private slots:
    void everyKeystrokeRecomputes();
    void resetShowsTheOldRateThenRateOne();
    void withoutResetEditsKeepTheRate();
    void deletingTheTempoEmptiesTheResult();
    void unreadableTempoKeepsTheResult_data();
    void unreadableTempoKeepsTheResult();
    void dragUpdatesWhileInProgress();
    void trackClickPagesAndRecomputes();
    void clickOnSliderThenTypingReplacesTheTempo();
    void togglingResetChangesNothingOnScreen();
    void tempoHoldsAtMostSixCharacters_data();
    void tempoHoldsAtMostSixCharacters();
    void onlyTheFirstLineComesIn_data();
    void onlyTheFirstLineComesIn();
};

namespace {

enum class Entry { Typed, Pasted, Committed, Dropped };

// Puts `text` into the box as a user would by one route: typed one character
// per key event (as a keyboard or an input method sends a character outside
// the basic plane), pasted with Ctrl+V, committed by an input method, or
// dropped from another program.
void Enter(QLineEdit* box, Entry how, const QString& text)
{
    switch (how) {
    case Entry::Typed:
        support::TypeCharacters(box, text);
        break;
    case Entry::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entry::Committed: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        break;
    }
    case Entry::Dropped: {
        QMimeData data;
        data.setText(text);
        const QPointF at = box->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &drop);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Entry)

void SessionTest::everyKeystrokeRecomputes()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QSignalSpy recomputes(&form, &Form1::recomputed);
    QStringList results;
    connect(&form, &Form1::recomputed, this, [&] { results << form.Label1->text(); });
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QCOMPARE(recomputes.count(), 3);
    QCOMPARE(results.at(0), CoreResult(10, QStringLiteral("1")));
    QCOMPARE(results.at(1), CoreResult(10, QStringLiteral("12")));
    QCOMPARE(form.Label1->text(), QString::fromLatin1(support::kResultFor120));
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1x"));
}

void SessionTest::resetShowsTheOldRateThenRateOne()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));

    QStringList captions, results;
    connect(&form, &Form1::recomputed, this, [&] {
        captions << form.Label4->text();
        results << form.Label1->text();
    });
    QTest::keyClicks(form.txt_BPM, QStringLiteral("9"));
    QCOMPARE(captions, (QStringList{QStringLiteral("Rate: 1.5x"), QStringLiteral("Rate: 1x")}));
    QCOMPARE(results.at(0), CoreResult(15, QStringLiteral("9")));
    QCOMPARE(results.at(1), CoreResult(10, QStringLiteral("9")));
    QCOMPARE(form.Slider1->value(), 10);
    QCOMPARE(form.Slider1->tipText(), QStringLiteral("1x"));
}

void SessionTest::withoutResetEditsKeepTheRate()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(!form.Check1->isChecked());
    form.Slider1->setValue(15);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("0"));
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));
    QCOMPARE(form.Label1->text(),
             QStringLiteral("Ravolt:\n4th notes: 3\n8th notes: 6\n12th notes: 9\n"
                            "16th notes: 12\n24th notes: 18\n32th notes: 24\n"
                            "64th notes: 48"));
}

void SessionTest::deletingTheTempoEmptiesTheResult()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::mouseClick(form.Check1, Qt::LeftButton); // keep the rate below
    form.Slider1->setValue(7);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QVERIFY(!form.Label1->text().isEmpty());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
    QCOMPARE(form.txt_BPM->text(), QString());
    QCOMPARE(form.Label1->text(), QString());
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 0.7x"));
}

void SessionTest::unreadableTempoKeepsTheResult_data()
{
    QTest::addColumn<QString>("replace"); // the new whole text, or empty to append
    QTest::addColumn<QString>("append");
    QTest::newRow("letter after the number") << QString() << QStringLiteral("a");
    QTest::newRow("replaced by a lone blank") << QStringLiteral(" ") << QString();
    QTest::newRow("replaced by a lone minus") << QStringLiteral("-") << QString();
    QTest::newRow("replaced by a lone point") << QStringLiteral(".") << QString();
}

void SessionTest::unreadableTempoKeepsTheResult()
{
    QFETCH(QString, replace);
    QFETCH(QString, append);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("12"));
    const QString for12 = CoreResult(10, QStringLiteral("12"));
    QCOMPARE(form.Label1->text(), for12);
    if (!replace.isEmpty()) {
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.txt_BPM, replace);
        QCOMPARE(form.txt_BPM->text(), replace);
    }
    QTest::keyClicks(form.txt_BPM, append);
    QCOMPARE(form.Label1->text(), for12);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1x"));
}

void SessionTest::dragUpdatesWhileInProgress()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    TipSlider* slider = form.Slider1;
    QSignalSpy scrolls(slider, &TipSlider::Scroll);
    QSignalSpy changes(slider, &TipSlider::Change);

    QPoint at = support::ThumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QVERIFY(slider->isSliderDown());
    QVERIFY(slider->isTipShowing());
    QCOMPARE(slider->tipText(), QStringLiteral("1x"));

    // Steps of a few pixels until the thumb has moved three positions.
    int steps = 0;
    while (slider->value() < 13 && steps++ < 100) {
        at += QPoint(2, 0);
        QTest::mouseMove(slider, at);
        QVERIFY(slider->isSliderDown());
        const QString rate = QString::number(slider->value() / 10.0);
        QCOMPARE(form.Label4->text(), QStringLiteral("Rate: %1x").arg(rate));
        QCOMPARE(slider->tipText(), QStringLiteral("%1x").arg(rate));
        QCOMPARE(form.Label1->text(), CoreResult(slider->value(), QStringLiteral("120")));
        QVERIFY(slider->isTipShowing());
    }
    QCOMPARE(slider->value(), 13);
    QCOMPARE(scrolls.count(), 3);
    QCOMPARE(changes.count(), 0);
    // The tip sits beside the thumb, whose middle it is centred over.
    const QWidget* tip = form.findChild<QWidget*>(QStringLiteral("tip"));
    QVERIFY(tip);
    const QPoint thumbTop = slider->mapToGlobal(slider->thumbRect().center());
    QVERIFY(qAbs(tip->mapToGlobal(tip->rect().center()).x() - thumbTop.x()) <= 1);

    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    QVERIFY(!slider->isTipShowing());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.3x"));
}

void SessionTest::trackClickPagesAndRecomputes()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
    QSignalSpy changes(form.Slider1, &TipSlider::Change);
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1.5x"));
    QCOMPARE(form.Label1->text(), CoreResult(15, QStringLiteral("60")));
    QVERIFY(!form.Slider1->isTipShowing());
}

void SessionTest::clickOnSliderThenTypingReplacesTheTempo()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QVERIFY(form.txt_BPM->hasFocus());
    QCOMPARE(form.txt_BPM->selectedText(), QStringLiteral("120"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("90"));
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("90"));
    QCOMPARE(form.Label1->text(), CoreResult(10, QStringLiteral("90")));
}

void SessionTest::togglingResetChangesNothingOnScreen()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    form.Slider1->setValue(15);
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QTest::keyClicks(form.txt_BPM, QStringLiteral("100"));
    const QString result = form.Label1->text();
    const QString caption = form.Label4->text();
    QSignalSpy recomputes(&form, &Form1::recomputed);
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(form.Check1->isChecked());
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(recomputes.count(), 0);
    QCOMPARE(form.Label1->text(), result);
    QCOMPARE(form.Label4->text(), caption);
    QCOMPARE(form.Slider1->value(), 15);
    QCOMPARE(form.txt_BPM->text(), QStringLiteral("100"));
}

// Six characters, counted as a reader counts them: a character outside the
// basic plane is one, and is never cut in half.
void SessionTest::tempoHoldsAtMostSixCharacters_data()
{
    const QString smile = QStringLiteral("\U0001F600");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");
    QTest::newRow("typed") << Entry::Typed << QStringLiteral("1234567") << QStringLiteral("123456");
    QTest::newRow("pasted") << Entry::Pasted << QStringLiteral("98765432")
                            << QStringLiteral("987654");
    QTest::newRow("typed, sixth outside the basic plane")
        << Entry::Typed << QStringLiteral("12345") + smile + smile
        << QStringLiteral("12345") + smile;
    QTest::newRow("typed, seventh outside the basic plane")
        << Entry::Typed << QStringLiteral("123456") + smile << QStringLiteral("123456");
    QTest::newRow("pasted, outside the basic plane")
        << Entry::Pasted << smile + smile + smile + smile + smile + smile + QStringLiteral("1")
        << smile + smile + smile + smile + smile + smile;
    QTest::newRow("pasted, cut in the middle of a pair")
        << Entry::Pasted << QStringLiteral("1") + smile + smile + smile + smile + smile + smile
        << QStringLiteral("1") + smile + smile + smile + smile + smile;
    QTest::newRow("committed by an input method")
        << Entry::Committed << QStringLiteral("1234") + smile + QStringLiteral("56")
        << QStringLiteral("1234") + smile + QStringLiteral("5");
}

void SessionTest::tempoHoldsAtMostSixCharacters()
{
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, kept);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    Enter(form.txt_BPM, how, input);
    QCOMPARE(form.txt_BPM->text(), kept);
    if (!CoreResult(10, kept).isEmpty()) // else the last readable tempo's result stays
        QCOMPARE(form.Label1->text(), CoreResult(10, kept));
    // Whatever it holds, the box selects all of it when the focus comes back.
    QTest::keyClick(form.txt_BPM, Qt::Key_Tab);
    QCOMPARE(form.txt_BPM->selectedText(), kept);
}

// A single-line box keeps the first line of what comes in, up to the first
// CR or LF, and never holds a control character, by whatever route the text
// arrives. The tempo before it is selected, as after a Tab.
void SessionTest::onlyTheFirstLineComesIn_data()
{
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");
    QTest::newRow("pasted, line feed at the end")
        << Entry::Pasted << QStringLiteral("60") << QStringLiteral("120\n")
        << QStringLiteral("120");
    QTest::newRow("pasted, line feed first")
        << Entry::Pasted << QStringLiteral("60") << QStringLiteral("\n90") << QString();
    QTest::newRow("pasted, CR LF between lines")
        << Entry::Pasted << QString() << QStringLiteral("75\r\n80") << QStringLiteral("75");
    QTest::newRow("pasted, lone CR")
        << Entry::Pasted << QString() << QStringLiteral("1\r2") << QStringLiteral("1");
    QTest::newRow("pasted, a tab inside the line")
        << Entry::Pasted << QString() << QStringLiteral("12\t3") << QStringLiteral("123");
    QTest::newRow("pasted, nothing but a line feed")
        << Entry::Pasted << QStringLiteral("60") << QStringLiteral("\n") << QString();
    QTest::newRow("dropped") << Entry::Dropped << QString() << QStringLiteral("150\n2")
                             << QStringLiteral("150");
    QTest::newRow("committed by an input method") << Entry::Committed << QStringLiteral("60")
                                                  << QStringLiteral("88\n") << QStringLiteral("88");
    QTest::newRow("typed control character")
        << Entry::Typed << QStringLiteral("60") << QStringLiteral("\x01") << QStringLiteral("60");
}

void SessionTest::onlyTheFirstLineComesIn()
{
    QFETCH(Entry, how);
    QFETCH(QString, before);
    QFETCH(QString, input);
    QFETCH(QString, kept);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    if (!before.isEmpty()) {
        QTest::keyClicks(form.txt_BPM, before);
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
    }
    Enter(form.txt_BPM, how, input);
    QCOMPARE(form.txt_BPM->text(), kept);
    QCOMPARE(form.Label1->text(), CoreResult(10, kept));
}

RAVOLT_TEST_MAIN(SessionTest)
#include "session_test.moc"
