// The window under a scale factor (CTest runs this with QT_SCALE_FACTOR at 2
// and at 1.5): every element scales with it, and the lines and the band's
// edge stay solid rows of pixels.
#include <QTest>

#include <cmath>

#include "window_test_support.h"

class HighDpiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void windowAndElementsScale();
    void linesStayCrisp_data();
    void linesStayCrisp();

  private:
    qreal m_scale = 1;
};

namespace {
const QColor kWindow(241, 205, 0), kBand(255, 255, 0), kEdge(255, 0, 0), kLine2(255, 224, 81);
} // namespace

void HighDpiTest::initTestCase()
{
    m_scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QVERIFY2(m_scale > 1, "run with QT_SCALE_FACTOR above 1");
}

void HighDpiTest::windowAndElementsScale()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    const QPixmap shot = form.grab();
    QCOMPARE(shot.devicePixelRatio(), m_scale);
    QCOMPARE(shot.size(), (QSizeF(support::kClientSize) * m_scale).toSize());
    // Logical geometry is the design's, so the device geometry is it scaled.
    QCOMPARE(form.txt_BPM->geometry(), QRect(72, 48, 177, 19));
    QCOMPARE(form.Slider1->geometry(), QRect(72, 80, 177, 32));
    QCOMPARE(form.Label1->pos(), QPoint(16, 128));
    QVERIFY(form.Label1->geometry().bottom() < 238);

    const QImage image = shot.toImage();
    const auto at = [&](qreal x, qreal y) {
        return image.pixelColor(int(x * m_scale), int(y * m_scale));
    };
    QCOMPARE(at(260, 90), kWindow);
    QCOMPARE(at(2, 2), kBand);
    QCOMPARE(at(200, 39.5), kEdge);
    QCOMPARE(at(100, 119.5), QColor(255, 255, 0));
    QCOMPARE(at(100, 238.5), kLine2);
    QCOMPARE(at(80, 57), QColor(255, 128, 0));
    // Text is drawn at the scale too: the heading's glyphs are taller.
    QVERIFY(QFontMetricsF(form.Label3->font()).height() * m_scale > 27 * m_scale);
}

void HighDpiTest::linesStayCrisp_data()
{
    QTest::addColumn<int>("fromY"); // logical rows to scan, at x = 200
    QTest::addColumn<int>("toY");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<int>("logicalWidth");
    QTest::newRow("band edge") << 30 << 45 << kEdge << QColor() << 2;
    QTest::newRow("first line") << 114 << 126 << QColor(255, 255, 0) << kWindow << 2;
    QTest::newRow("second line") << 234 << 239 << kLine2 << kWindow << 1;
}

// Down one column every pixel is one of the colours meant to be there, never
// a blend, and the ink is as many rows thick as its width scaled, rounded.
void HighDpiTest::linesStayCrisp()
{
    QFETCH(int, fromY);
    QFETCH(int, toY);
    QFETCH(QColor, ink);
    QFETCH(QColor, paper);
    QFETCH(int, logicalWidth);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    const QImage image = form.grab().toImage();
    const int x = int(200 * m_scale);
    int inkRows = 0;
    for (int y = int(fromY * m_scale); y < int(toY * m_scale); ++y) {
        const QColor c = image.pixelColor(x, y);
        const bool allowed = c == ink || c == kWindow || c == kBand || c == paper;
        QVERIFY2(allowed, qPrintable(QStringLiteral("row %1 is %2").arg(y).arg(c.name())));
        inkRows += c == ink;
    }
    QVERIFY2(std::abs(inkRows - logicalWidth * m_scale) <= 0.5 + 1e-9,
             qPrintable(QString::number(inkRows)));
}

RAVOLT_TEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
