// The result label sizes itself and paints exactly as a plain QLabel with
// the same text, font and colours: the same size hints, and the same pixels,
// as the widget renders them and as the screen shows them.
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "controls/result_label.h"
#include "design_table.h"
#include "window_test_support.h"

using ravolt::layout::Font;
using ravolt::layout::FontFor;

namespace {

// A stock QLabel and a result label side by side on one window of the
// program's colour, set up alike, each given the same texts.
struct Pair {
    explicit Pair(Font font)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(ravolt::layout::kWindowColour));
        window.setPalette(palette);
        window.resize(420, 260);
        for (QLabel* label : labels()) {
            label->setTextFormat(Qt::PlainText);
            label->setFont(FontFor(font));
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor::fromRgb(ravolt::layout::kRed));
            label->setPalette(p);
        }
        stock.move(4, 4);
        result.move(210, 4);
    }
    QList<QLabel*> labels() { return {&stock, &result}; }
    void setText(const QString& text)
    {
        for (QLabel* label : labels()) {
            label->setText(text);
            label->adjustSize();
        }
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Each label as the widget renders it.
    QImage rendered(QLabel& label) { return window.grab(label.geometry()).toImage(); }
    // Whether the screen has come to show the last texts: the stock label
    // as it renders, which is drawn in the same frame as the other.
    bool drawnOnScreen()
    {
        const QImage drawn = rendered(stock).convertToFormat(QImage::Format_RGB32);
        return QTest::qWaitFor([&] { return onScreen(stock) == drawn; }, 3000);
    }
    // Each label as the screen shows it now.
    QImage onScreen(QLabel& label)
    {
        const QRect r = label.geometry();
        return window.screen()
            ->grabWindow(window.winId(), r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    QLabel stock{&window};
    ResultLabel result{&window};
};

QString Result(int position, const char* tempo, const char* separator = ".")
{
    return support::CoreResult(position, QString::fromUtf8(tempo), QString::fromUtf8(separator));
}

// Where two pictures of a label differ, for the failure message.
QByteArray Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height())
            .toUtf8();
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = {x, y};
        }
    }
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .toUtf8();
}

} // namespace

class ResultLabelTest : public QObject {
    Q_OBJECT

  private slots:
    void looksAsAStockLabel_data();
    void looksAsAStockLabel();
    void followsANewText();
    void followsANewFont();
    void tooShortShowsWhatAStockLabelShows();
};

void ResultLabelTest::looksAsAStockLabel_data()
{
    QTest::addColumn<Font>("font");
    QTest::addColumn<QString>("text");
    const Font bold = Font::DefaultBold;
    QTest::newRow("empty") << bold << QString();
    QTest::newRow("design text") << bold << QStringLiteral("Ravolt:");
    QTest::newRow("result at 120") << bold << Result(10, "120");
    QTest::newRow("fifteen digits") << bold << Result(10, "100");
    QTest::newRow("negative, at 1.5x") << bold << Result(15, "-60");
    QTest::newRow("exponent form") << bold << Result(20, "9e99");
    QTest::newRow("comma") << bold << Result(10, "1,5", ",");
    // A separator the face lacks, drawn from the font system's fallback.
    QTest::newRow("Arabic separator") << bold << Result(10, "1\u066b5", "\u066b");
    QTest::newRow("trailing blanks and an empty line")
        << bold << QStringLiteral("Ravolt:  \n\n4th notes: 2 ");
    QTest::newRow("tab and carriage return") << bold << QStringLiteral("a\tb\r\nc");
    QTest::newRow("regular face") << Font::Default << Result(10, "120");
    QTest::newRow("heading face") << Font::Heading << QStringLiteral("Ravolt\n120");
}

void ResultLabelTest::looksAsAStockLabel()
{
    QFETCH(Font, font);
    QFETCH(QString, text);
    Pair pair(font);
    pair.setText(QStringLiteral("something else first"));
    QVERIFY(pair.show());
    pair.setText(text);

    QCOMPARE(pair.result.sizeHint(), pair.stock.sizeHint());
    QCOMPARE(pair.result.minimumSizeHint(), pair.stock.minimumSizeHint());
    QCOMPARE(pair.result.size(), pair.stock.size());
    const QImage stock = pair.rendered(pair.stock);
    const QImage result = pair.rendered(pair.result);
    QVERIFY2(result == stock, Difference(result, stock));
    if (text.isEmpty()) {
        QCOMPARE(pair.result.width(), 0); // nothing on screen to compare
        return;
    }
    QVERIFY2(pair.drawnOnScreen(), "waited 3000 ms for the new text on the screen");
    const QImage stockShown = pair.onScreen(pair.stock);
    const QImage resultShown = pair.onScreen(pair.result);
    QVERIFY(!resultShown.isNull());
    QVERIFY2(resultShown == stockShown, Difference(resultShown, stockShown));
}

// Each text laid out anew: no size or line of the one before stays.
void ResultLabelTest::followsANewText()
{
    Pair pair(Font::DefaultBold);
    QVERIFY(pair.show());
    for (const QString& text :
         {Result(10, "120"), QStringLiteral("Ravolt:"), Result(20, "999999"), QString()}) {
        pair.setText(text);
        QCOMPARE(pair.result.size(), pair.stock.size());
        const QImage stock = pair.rendered(pair.stock);
        const QImage result = pair.rendered(pair.result);
        QVERIFY2(result == stock, Difference(result, stock));
    }
}

void ResultLabelTest::followsANewFont()
{
    Pair pair(Font::DefaultBold);
    pair.setText(Result(10, "120"));
    const QSize bold = pair.result.size();
    for (QLabel* label : pair.labels()) {
        label->setFont(FontFor(Font::Heading));
        label->adjustSize();
    }
    QVERIFY(pair.result.height() > bold.height());
    QCOMPARE(pair.result.size(), pair.stock.size());
    QVERIFY(pair.show());
    QCOMPARE(pair.rendered(pair.result), pair.rendered(pair.stock));
}

// Between a new text and its resize, or held to a size, a label shows the
// lines that reach its bottom, centred and clipped.
void ResultLabelTest::tooShortShowsWhatAStockLabelShows()
{
    Pair pair(Font::DefaultBold);
    pair.setText(Result(10, "120"));
    QVERIFY(pair.show());
    for (const int height : {5, 13, 40, 60}) {
        for (QLabel* label : pair.labels())
            label->resize(label->width() - 10, height);
        const QImage stock = pair.rendered(pair.stock);
        const QImage result = pair.rendered(pair.result);
        QVERIFY2(result == stock, QByteArray::number(height) + ": " + Difference(result, stock));
        for (QLabel* label : pair.labels())
            label->adjustSize();
    }
}

RAVOLT_TEST_MAIN(ResultLabelTest)
#include "result_label_test.moc"
