// The rate slider on its own: which notification each kind of move raises,
// and its tip.
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "window_test_support.h"

class TipSliderTest : public QObject {
    Q_OBJECT

  private slots:
    void dragScrollsThenChangesOnce();
    void programWriteChangesEvenDuringADrag();
    void wheelAndTrackClickChange();
    void wheelNotchIsOneStep_data();
    void wheelNotchIsOneStep();
    void heldOnTheTrackPagesTowardThePointer_data();
    void heldOnTheTrackPagesTowardThePointer();
    void tipFollowsTheThumbWhileHeld();
};

namespace {

// A slider as the window has it: 1 to 20, starting at 10, in a window with
// room above it for the tip.
struct Fixture {
    Fixture()
    {
        host.resize(217, 112);
        slider.setGeometry(20, 60, 177, 32);
        slider.setRange(1, 20);
        slider.setValue(10);
        slider.setPageStep(5);
        slider.setTipText(QStringLiteral("tip"));
        host.show();
    }
    // Moves the held thumb by whole pixels until the value is `target`.
    bool dragTo(int target)
    {
        QPoint at = slider.thumbRect().center();
        const int step = target > slider.value() ? 1 : -1;
        for (int i = 0; i < 400 && slider.value() != target; ++i) {
            at.rx() += step;
            QTest::mouseMove(&slider, at);
        }
        return slider.value() == target;
    }
    QWidget host;
    TipSlider slider{&host};
};

} // namespace

void TipSliderTest::dragScrollsThenChangesOnce()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QList<int> seen;
    connect(&f.slider, &TipSlider::Scroll, this, [&] { seen << f.slider.value(); });
    QSignalSpy changes(&f.slider, &TipSlider::Change);
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QVERIFY(f.dragTo(13));
    QCOMPARE(seen, (QList<int>{11, 12, 13})); // the value is current at each notification
    QCOMPARE(changes.count(), 0);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QCOMPARE(changes.count(), 1);

    // A drag that ends where it began changes nothing.
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QVERIFY(f.dragTo(14));
    QVERIFY(f.dragTo(13));
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QCOMPARE(changes.count(), 1);
}

void TipSliderTest::programWriteChangesEvenDuringADrag()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QSignalSpy scrolls(&f.slider, &TipSlider::Scroll);
    QSignalSpy changes(&f.slider, &TipSlider::Change);
    f.slider.setValue(10); // no change, no notification
    QCOMPARE(changes.count(), 0);
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QVERIFY(f.dragTo(12));
    const int scrolled = scrolls.count();
    f.slider.setValue(10);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(scrolls.count(), scrolled);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
}

void TipSliderTest::wheelAndTrackClickChange()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QSignalSpy scrolls(&f.slider, &TipSlider::Scroll);
    QSignalSpy changes(&f.slider, &TipSlider::Change);
    const QRect thumb = f.slider.thumbRect();
    QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(thumb.left() / 2, thumb.center().y()));
    QCOMPARE(f.slider.value(), 5);
    QCOMPARE(changes.count(), 1);
    const QPointF centre = f.slider.rect().center();
    QWheelEvent wheel(centre, f.slider.mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.slider, &wheel);
    QCOMPARE(f.slider.value(), 6); // a wheel notch is one single step
    QCOMPARE(changes.count(), 2);
    QCOMPARE(scrolls.count(), 0);
    QVERIFY(!f.slider.isTipShowing());
}

// However a wheel reports its turns, each whole notch is one step of 0.1x
// and its own Change; part of a notch waits for the rest.
void TipSliderTest::wheelNotchIsOneStep_data()
{
    QTest::addColumn<QList<int>>("deltas"); // eighths of a degree, one event each
    QTest::addColumn<QList<int>>("values"); // at each Change
    // Natural scrolling: the platform reports the deltas with their sign
    // turned, and says so; the rate still follows the wheel.
    QTest::addColumn<bool>("inverted");
    QTest::newRow("one notch up") << QList<int>{120} << QList<int>{11} << false;
    QTest::newRow("one notch down") << QList<int>{-120} << QList<int>{9} << false;
    QTest::newRow("three notches, one at a time")
        << QList<int>{120, 120, 120} << QList<int>{11, 12, 13} << false;
    QTest::newRow("two notches in one event") << QList<int>{240} << QList<int>{11, 12} << false;
    QTest::newRow("half notches") << QList<int>{60, 60, 60} << QList<int>{11} << false;
    QTest::newRow("high-resolution wheel, eighths of a notch")
        << QList<int>(8, 15) << QList<int>{11} << false;
    QTest::newRow("high-resolution wheel, turned back before a notch")
        << QList<int>{15, 30, 45, -90, 120} << QList<int>{11} << false;
    QTest::newRow("past the top") << QList<int>{1200, 120}
                                  << QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20} << false;
    QTest::newRow("natural scrolling, wheel up") << QList<int>{-120} << QList<int>{11} << true;
    QTest::newRow("natural scrolling, wheel down")
        << QList<int>{120, 120} << QList<int>{9, 8} << true;
    QTest::newRow("natural scrolling, high-resolution wheel up")
        << QList<int>(8, -15) << QList<int>{11} << true;
}

void TipSliderTest::wheelNotchIsOneStep()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, values);
    QFETCH(bool, inverted);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.slider));
    QList<int> seen;
    connect(&f.slider, &TipSlider::Change, this, [&] { seen << f.slider.value(); });
    const QPointF centre = f.slider.rect().center();
    for (int delta : deltas) {
        QWheelEvent wheel(centre, f.slider.mapToGlobal(centre), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(&f.slider, &wheel);
    }
    QCOMPARE(seen, values);
}

// A click on the track pages once; a button held there pages again and
// again toward the pointer and stops when the thumb has reached it, without
// ever jumping to where the pointer is.
void TipSliderTest::heldOnTheTrackPagesTowardThePointer_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("pointer"); // the position under the pointer
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("up") << 1 << 14 << QList<int>{6, 11, 16};
    QTest::newRow("down to the end") << 20 << 3 << QList<int>{15, 10, 5, 1};
    QTest::newRow("up, pointer just past one page") << 5 << 11 << QList<int>{10, 15};
}

void TipSliderTest::heldOnTheTrackPagesTowardThePointer()
{
    QFETCH(int, from);
    QFETCH(int, pointer);
    QFETCH(QList<int>, values);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.slider));
    f.slider.setValue(from);
    QList<int> seen;
    connect(&f.slider, &TipSlider::Change, this, [&] { seen << f.slider.value(); });
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, support::TrackPointAt(&f.slider, pointer));
    QCOMPARE(seen, QList<int>{values.first()});
    // The repeat ends by itself while the button is still down.
    // Qt's repeat: 500 ms, then a step each 50 ms.
    const bool ended = QTest::qWaitFor([&] { return !f.slider.isPaging(); }, 3000);
    QVERIFY2(ended, "waited 3000 ms for the held paging to end by itself");
    QCOMPARE(seen, values);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, support::TrackPointAt(&f.slider, pointer));
    QCOMPARE(seen, values);
    QVERIFY(!f.slider.isSliderDown());
}

void TipSliderTest::tipFollowsTheThumbWhileHeld()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    connect(&f.slider, &TipSlider::Scroll, this,
            [&] { f.slider.setTipText(QString::number(f.slider.value())); });
    QVERIFY(!f.slider.isTipShowing());
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QVERIFY(f.slider.isTipShowing());
    const auto* tip = f.host.findChild<QWidget*>(QStringLiteral("tip"));
    QVERIFY(tip);
    // On the screen, where the window system put them both.
    const auto tipOnScreen = [&] { return QRect(tip->mapToGlobal(QPoint()), tip->size()); };
    const int before = tipOnScreen().center().x();
    QVERIFY(f.dragTo(16));
    QCOMPARE(tip->property("text").toString(), QStringLiteral("16"));
    const int thumbX = f.slider.mapToGlobal(f.slider.thumbRect().center()).x();
    QVERIFY2(
        qAbs(tipOnScreen().center().x() - thumbX) <= 1,
        qPrintable(QStringLiteral("tip %1, thumb %2").arg(tipOnScreen().center().x()).arg(thumbX)));
    QVERIFY(tipOnScreen().center().x() > before);
    QVERIFY(tipOnScreen().bottom() < f.slider.mapToGlobal(f.slider.thumbRect().topLeft()).y());
    // Inside the window, above every other control.
    QVERIFY(f.host.rect().contains(tip->geometry()));
    QCOMPARE(f.host.children().constLast(), tip); // children are kept back to front
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, f.slider.thumbRect().center());
    QVERIFY(!f.slider.isTipShowing());
}

RAVOLT_TEST_MAIN(TipSliderTest)
#include "tip_slider_test.moc"
