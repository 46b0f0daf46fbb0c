// How the window looks when it opens: places, sizes, colours, fonts, texts.
#include <QFontInfo>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "window_test_support.h"

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void geometry_data();
    void geometry();
    void labelsFitTheirText_data();
    void labelsFitTheirText();
    void colours_data();
    void colours();
    void fixedSizeWithoutMaximize();
    void initialTexts();
    void controlSettings();
    void fonts();
    void resultFitsBetweenTheLines();
    void noTextClipped();
};

// Logical pixels at 15 twips each, straight from the design's twips.
void LayoutTest::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("tempo box") << "txt_BPM" << QRect(72, 48, 177, 19);
    QTest::newRow("slider") << "Slider1" << QRect(72, 80, 177, 32);
    QTest::newRow("reset box") << "Check1" << QRect(16, 96, 49, 13);
    QTest::newRow("result label") << "Label1" << QRect(16, 128, -1, -1);
    QTest::newRow("tempo label") << "Label2" << QRect(16, 48, -1, -1);
    QTest::newRow("heading") << "Label3" << QRect(21, 4, -1, -1);
    QTest::newRow("rate label") << "Label4" << QRect(16, 80, -1, -1);
    QTest::newRow("credit") << "Label5" << QRect(185, 240, -1, -1);
}

// Labels size themselves to their text, so only their corner is fixed.
void LayoutTest::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* w = form.findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->pos(), expected.topLeft());
    if (expected.width() > 0)
        QCOMPARE(w->size(), expected.size());
}

void LayoutTest::labelsFitTheirText_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::newRow("at start") << QString();
    QTest::newRow("after a tempo") << QStringLiteral("133.3");
}

void LayoutTest::labelsFitTheirText()
{
    QFETCH(QString, tempo);
    Form1 form;
    form.show();
    QTest::keyClicks(form.txt_BPM, tempo);
    for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5}) {
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY2(!label->autoFillBackground(), qPrintable(label->objectName()));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
    if (!tempo.isEmpty()) {
        const int line = QFontMetrics(form.Label1->font()).lineSpacing();
        QVERIFY(form.Label1->height() >= 8 * line);
        QVERIFY(form.Label1->height() < 9 * line);
    }
}

void LayoutTest::colours_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QColor>("expected");
    const QColor window(241, 205, 0), band(255, 255, 0), border(255, 0, 0);
    QTest::newRow("window, right of the slider") << QPoint(260, 90) << window;
    QTest::newRow("window, left margin") << QPoint(4, 180) << window;
    QTest::newRow("band fill, top left") << QPoint(2, 2) << band;
    QTest::newRow("band fill above its edge") << QPoint(200, 38) << band;
    QTest::newRow("band edge, upper row") << QPoint(200, 39) << border;
    QTest::newRow("band edge, lower row") << QPoint(200, 40) << border;
    QTest::newRow("window below the band") << QPoint(200, 41) << window;
    QTest::newRow("first line, upper row") << QPoint(100, 119) << QColor(255, 255, 0);
    QTest::newRow("first line, lower row") << QPoint(100, 120) << QColor(255, 255, 0);
    QTest::newRow("window above the first line") << QPoint(100, 118) << window;
    QTest::newRow("window below the first line") << QPoint(100, 121) << window;
    QTest::newRow("second line") << QPoint(100, 238) << QColor(255, 224, 81);
    QTest::newRow("window above the second line") << QPoint(100, 237) << window;
    QTest::newRow("window below the second line") << QPoint(100, 239) << window;
    QTest::newRow("tempo box, left of its text") << QPoint(80, 57) << QColor(255, 128, 0);
    QTest::newRow("reset box, right of its caption") << QPoint(63, 102) << window;
}

void LayoutTest::colours()
{
    QFETCH(QPoint, where);
    QFETCH(QColor, expected);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage image = form.grab().toImage();
    QCOMPARE(image.pixelColor(where), expected);
}

void LayoutTest::fixedSizeWithoutMaximize()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), support::kClientSize);
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.windowTitle(), QStringLiteral("Ravolt"));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The icon draws: some of its pixels are opaque.
    const QImage icon = form.windowIcon().pixmap(32).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.pixelColor(16, 30).alpha(), 255);
    form.resize(400, 400);
    QCOMPARE(form.size(), support::kClientSize);
}

// The first recompute has already run when the window first shows.
void LayoutTest::initialTexts()
{
    Form1 form;
    QCOMPARE(form.Label4->text(), QStringLiteral("Rate: 1x"));
    QCOMPARE(form.Label1->text(), QString());
    QCOMPARE(form.Slider1->tipText(), QStringLiteral("1x"));
    QCOMPARE(form.Label2->text(), QStringLiteral("BPM: "));
    QCOMPARE(form.Label3->text(), QStringLiteral("Ravolt"));
    QCOMPARE(form.Check1->text(), QStringLiteral("Reset"));
    QCOMPARE(form.txt_BPM->text(), QString());
    QVERIFY(!form.Label5->text().isEmpty());
    QVERIFY(!form.Label5->text().contains(QLatin1Char('\n')));
}

void LayoutTest::controlSettings()
{
    Form1 form;
    QCOMPARE(form.txt_BPM->maxCharacters(), 6);
    QCOMPARE(form.txt_BPM->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(form.Check1->isChecked());
    QCOMPARE(form.Slider1->orientation(), Qt::Horizontal);
    QCOMPARE(form.Slider1->minimum(), 1);
    QCOMPARE(form.Slider1->maximum(), 20);
    QCOMPARE(form.Slider1->value(), 10);
    QCOMPARE(form.Slider1->singleStep(), 1);
    QCOMPARE(form.Slider1->pageStep(), 5);
    QCOMPARE(form.Slider1->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(form.Slider1->tickInterval(), 1);
    QCOMPARE(form.txt_BPM->nextInFocusChain(), form.Slider1);
    QCOMPARE(form.Slider1->nextInFocusChain(), form.Check1);
}

void LayoutTest::fonts()
{
    Form1 form;
    const QStringList acceptable{QStringLiteral("MS Sans Serif"),
                                 QStringLiteral("Liberation Sans")};
    const QFontInfo body(form.Label2->font());
    QVERIFY2(acceptable.contains(body.family()), qPrintable(body.family()));
    QCOMPARE(body.pixelSize(), 11);
    QVERIFY(!body.bold());
    const QFontInfo result(form.Label1->font());
    QCOMPARE(result.pixelSize(), 11);
    QVERIFY(result.bold());
    QVERIFY(QFontInfo(form.txt_BPM->font()).bold());
    const QFontInfo heading(form.Label3->font());
    QVERIFY2((QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}.contains(
                 heading.family())),
             qPrintable(heading.family()));
    QCOMPARE(heading.pixelSize(), 27);
    QVERIFY(heading.bold());
}

// Between the first line's lower row (120) and the second line (238).
void LayoutTest::resultFitsBetweenTheLines()
{
    Form1 form;
    form.show();
    QTest::keyClicks(form.txt_BPM, QStringLiteral("133.3"));
    QCOMPARE(form.Label1->text().count(QLatin1Char('\n')), 7);
    QVERIFY(form.Label1->geometry().top() > 120);
    QVERIFY2(form.Label1->geometry().bottom() < 238,
             qPrintable(QString::number(form.Label1->geometry().bottom())));
}

void LayoutTest::noTextClipped()
{
    Form1 form;
    form.show();
    QTest::keyClicks(form.txt_BPM, QStringLiteral("888888"));
    // Six of the widest digits fit inside the box's frame.
    const QFontMetrics bold(form.txt_BPM->font());
    QVERIFY(bold.horizontalAdvance(form.txt_BPM->text()) < form.txt_BPM->width() - 8);
    QVERIFY(bold.height() <= form.txt_BPM->height() - 4);
    QStyleOptionButton check;
    check.initFrom(form.Check1);
    check.text = form.Check1->text();
    const QRect caption =
        form.Check1->style()->subElementRect(QStyle::SE_CheckBoxContents, &check, form.Check1);
    QVERIFY(form.Check1->rect().contains(caption));
    const QRect box =
        form.Check1->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &check, form.Check1);
    QVERIFY2(form.Check1->rect().contains(box), qPrintable(QStringLiteral("indicator %1,%2 %3x%4")
                                                               .arg(box.x())
                                                               .arg(box.y())
                                                               .arg(box.width())
                                                               .arg(box.height())));
    QVERIFY(QFontMetrics(form.Check1->font()).horizontalAdvance(check.text) <= caption.width());
    QVERIFY(QFontMetrics(form.Check1->font()).height() <= caption.height());
    for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5})
        QVERIFY2(form.rect().contains(label->geometry()), qPrintable(label->objectName()));
    // The heading stays on the band, above its red edge.
    QVERIFY(form.Label3->geometry().bottom() < 39);
    // The rate caption at its widest stops short of the slider.
    form.Slider1->setValue(1);
    QVERIFY(form.Label4->geometry().right() < form.Slider1->x());
}

RAVOLT_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
