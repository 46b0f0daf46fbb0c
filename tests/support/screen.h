// The screen as a person sees it, for the Qt Test programs that read it: the
// X server's pixels (Xvfb itself, or the output weston draws into its window
// there), read back with ImageMagick's import.
//
// A read is acted on only once what the test needs is drawn on it: a
// compositor's output is black before its first frame, a window is exposed
// before it is painted, and the tempo box's caret blinks. So every read that
// a test compares or measures goes through When or Settled, each with a
// deadline and never a fixed sleep. screen.py beside this file is the same
// for the Python tests.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <climits>

namespace screen {

inline constexpr QRgb kTempoBox = qRgb(255, 128, 0); // the tempo box's fill
inline constexpr int kDueMs = 3000;                  // for a frame that is due at once

// The whole screen, or one X window by id, as it is now; a null image if
// it cannot be read.
inline QImage Read(unsigned long window = 0)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"),
                  window ? QString::number(window) : QStringLiteral("root"),
                  QStringLiteral("bmp:-")});
    if (!import.waitForFinished(10000) || import.exitStatus() != QProcess::NormalExit ||
        import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "BMP")
        .convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour.
inline QRect Find(const QImage& image, QRgb colour)
{
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The image with the inside of the tempo box filled with the box's own
// colour, so that the caret's phase is not in a comparison. For a box
// whose text the test does not read: the text goes too.
inline QImage WithoutCaret(QImage image)
{
    const QRect box = Find(image, kTempoBox);
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + box.left(), box.width(),
                    kTempoBox);
    return image;
}

// Reads the screen (or the window) until `drawn` holds on what was read:
// that read, or a null image once `ms` have passed without it.
template <typename Drawn> QImage When(Drawn drawn, int ms = kDueMs, unsigned long window = 0)
{
    QImage shot;
    const bool seen = QTest::qWaitFor(
        [&] {
            shot = Read(window);
            return !shot.isNull() && drawn(shot);
        },
        ms);
    return seen ? shot : QImage();
}

// Reads until two reads in a row are alike with the caret painted out and
// `drawn` holds on them: that read, caret painted out, or a null image once
// `ms` have passed. A picture still being drawn differs from the next.
template <typename Drawn> QImage Settled(Drawn drawn, int ms = kDueMs, unsigned long window = 0)
{
    QImage before;
    const QImage last = When(
        [&](const QImage& shot) {
            const QImage now = WithoutCaret(shot);
            const bool alike = now == before && drawn(now);
            before = now;
            return alike;
        },
        ms, window);
    return last.isNull() ? last : before;
}

} // namespace screen
