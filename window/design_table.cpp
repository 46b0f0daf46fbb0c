#include "design_table.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace ravolt::layout {
namespace {

// The designed face when it is installed, else Liberation Sans, which has the
// metrics of both designed faces. Asking only for families that exist,
// rather than a list to try, spares the font system a search for every
// missing name and keeps all text on one face: that search was a tenth of
// start-up. A character the face lacks, such as the Arabic decimal separator
// U+066B, comes from the font system's own fallback (the package brings
// DejaVu Sans for it); naming the fallback here made every font load two
// faces, 3.6% of start-up.
QString Face(const QString& designed)
{
    static const QStringList installed = QFontDatabase::families();
#ifdef Q_OS_WIN
    // Windows has "MS Sans Serif" only as a bitmap font, whose size nearest
    // 11 px is 13 px, too big for the design's boxes: a face counts only if
    // it scales. Nearest first: its scalable successor, Arial (every Windows
    // has both), then Liberation Sans (Wine offers the host's fonts).
    QStringList faces{designed};
    if (designed == QLatin1String("MS Sans Serif"))
        faces.append(QStringLiteral("Microsoft Sans Serif"));
    faces.append({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    for (const QString& face : faces) {
        if (installed.contains(face) && QFontDatabase::isSmoothlyScalable(face))
            return face;
    }
#endif
    return installed.contains(designed) ? designed : QStringLiteral("Liberation Sans");
}

} // namespace

QFont FontFor(Font font)
{
    // Sized in pixels at the design's 96 dpi, so text keeps step with the
    // geometry whatever dpi the screen reports; high-DPI scaling then
    // enlarges both together.
    QFont f;
    switch (font) {
    case Font::Own:
        break;
    case Font::Default:
    case Font::DefaultBold: {
        static const QString face = Face(QStringLiteral("MS Sans Serif"));
        f.setFamily(face);
        f.setPixelSize(11); // 8.25 pt
        f.setBold(font == Font::DefaultBold);
        break;
    }
    case Font::Heading: {
        static const QString face = Face(QStringLiteral("Arial"));
        f.setFamily(face);
        f.setPixelSize(27); // 20.25 pt
        f.setBold(true);
        break;
    }
    }
    return f;
}

} // namespace ravolt::layout
