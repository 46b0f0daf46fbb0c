#include "application.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include "accessibility.h"
#include "layout.h"

namespace ravolt {
namespace {

// Fusion, with the tempo box framed by a plain two-pixel sunken edge (the
// box repaints on every keystroke, and Fusion's anti-aliased rounded frame
// was most of what that repaint cost), and a check indicator that fits the
// Reset box's 13 pixels of height.
class RavoltStyle : public QProxyStyle {
  public:
    RavoltStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return 13;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !frame || frame->lineWidth <= 0) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        painter->fillRect(r.adjusted(2, 2, -2, -2), option->palette.base());
        // Outer then inner ring: shadow above and left, light below and right.
        const QColor rings[2][2] = {{QColor(128, 128, 128), QColor(255, 255, 255)},
                                    {QColor(64, 64, 64), QColor(212, 208, 200)}};
        for (int i = 0; i < 2; ++i) {
            const QRect ring = r.adjusted(i, i, -i, -i);
            painter->fillRect(QRect(ring.left(), ring.top(), ring.width() - 1, 1), rings[i][0]);
            painter->fillRect(QRect(ring.left(), ring.top(), 1, ring.height() - 1), rings[i][0]);
            painter->fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), rings[i][1]);
            painter->fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), rings[i][1]);
        }
    }
};

} // namespace

void PrepareApplication(QApplication& app)
{
    // The window is laid out to the pixel, so it keeps one style whatever
    // the desktop's: another style's larger indicators would not fit.
    app.setStyle(new RavoltStyle);
    // Widgets lay out text as they are made, before the window gives them
    // its font; with the window's font as everyone's default, the toolkit's
    // own default face is never loaded only to be replaced.
    QApplication::setFont(layout::FontFor(layout::Font::Default));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RAVOLT_APP_ID));
    accessibility::InstallFactory();
}

std::unique_ptr<Form1> ShowMainWindow()
{
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

} // namespace ravolt
