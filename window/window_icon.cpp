#include "window_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <cstring>

namespace {

// Qt's xcb plugin fills _NET_WM_ICON by asking the icon for each of its
// availableSizes() at the application's scale, and Qt's own engine lists
// device sizes there: at 2x the 16 px rendering went out as 32, and no entry
// was 16 or 48. This engine lists each rendering at its size in logical
// pixels and answers with the rendering of the device size asked, so that
// the window system gets the renderings themselves at any scale.
class Renderings final : public QIconEngine {
  public:
    QList<QPixmap> pixmaps; // by ascending size

    QIconEngine* clone() const override { return new Renderings(*this); }
    bool isNull() override { return pixmaps.isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QPixmap& p : pixmaps)
            sizes.append((QSizeF(p.size()) / qApp->devicePixelRatio()).toSize());
        return sizes;
    }
    // The smallest rendering as big as asked, give or take the pixel a
    // fractional scale's rounding costs, shrunk if bigger than that; the
    // largest if none is as big.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        for (const QPixmap& p : pixmaps) {
            if (p.width() + 1 < size.width())
                continue;
            if (p.width() <= size.width() + 1)
                return p;
            return p.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return pixmaps.isEmpty() ? QPixmap() : pixmaps.last();
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize device = rect.size() * painter->device()->devicePixelRatioF();
        painter->drawPixmap(rect, pixmap(device, mode, state));
    }
};

} // namespace

// The bytes are copied, as a resource promises no alignment for 32-bit
// pixels. RAVOLT_ICON_SIZES comes from the build, in ascending order.
QIcon WindowIcon()
{
    auto* icon = new Renderings;
    for (int size : {RAVOLT_ICON_SIZES}) {
        const QResource pixels(QStringLiteral(":/ravolt/icon/ravolt-%1.argb").arg(size));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        if (pixels.size() != image.sizeInBytes())
            continue; // a broken build; a window without an icon still works
        std::memcpy(image.bits(), pixels.data(), static_cast<std::size_t>(image.sizeInBytes()));
        icon->pixmaps.append(QPixmap::fromImage(std::move(image)));
    }
    return QIcon(icon);
}
