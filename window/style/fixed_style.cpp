#include "style/fixed_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace ravolt::style {
namespace {

// Qt's own light palette, stated in full so that no role is left to the
// desktop: active and inactive alike, and the disabled group.
QPalette FixedPalette()
{
    struct Row {
        QPalette::ColorRole role;
        QRgb normal;
        QRgb disabled;
    };
    // clang-format off
    static constexpr Row rows[] = {
        {QPalette::WindowText,      0xff000000, 0xffbebebe},
        {QPalette::Button,          0xffefefef, 0xffefefef},
        {QPalette::Light,           0xffffffff, 0xffffffff},
        {QPalette::Midlight,        0xffcacaca, 0xffcacaca},
        {QPalette::Dark,            0xff9f9f9f, 0xffbebebe},
        {QPalette::Mid,             0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text,            0xff000000, 0xffbebebe},
        {QPalette::BrightText,      0xffffffff, 0xffffffff},
        {QPalette::ButtonText,      0xff000000, 0xffbebebe},
        {QPalette::Base,            0xffffffff, 0xffefefef},
        {QPalette::Window,          0xffefefef, 0xffefefef},
        {QPalette::Shadow,          0xff767676, 0xffb1b1b1},
        {QPalette::Highlight,       0xff308cc6, 0xff919191},
        {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
        {QPalette::Link,            0xff0000ff, 0xff0000ff},
        {QPalette::LinkVisited,     0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase,   0xfff7f7f7, 0xfff7f7f7},
        {QPalette::NoRole,          0xff000000, 0xff000000},
        {QPalette::ToolTipBase,     0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText,     0xff000000, 0xff000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    };
    // clang-format on
    QPalette palette;
    for (const Row& row : rows) {
        const QColor normal = QColor::fromRgba(row.normal);
        palette.setColor(QPalette::Active, row.role, normal);
        palette.setColor(QPalette::Inactive, row.role, normal);
        palette.setColor(QPalette::Disabled, row.role, QColor::fromRgba(row.disabled));
    }
    return palette;
}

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

    // Fusion makes a button held on a slider's track jump the thumb to the
    // pointer once the next page step would come near it; the rate slider
    // pages all the way, and stops by itself.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Slider_StopMouseOverSlider)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Every colour a control reads is the program's own: a desktop theme
    // (a dark GTK or KDE scheme) hands the style its palette through here,
    // and even Fusion's standard palette follows the theme under GTK.
    QPalette standardPalette() const override { return FixedPalette(); }
    void polish(QPalette& palette) override { palette = FixedPalette(); }
    using QProxyStyle::polish;

    // Fusion draws the slider's ticks with whatever pen its groove left
    // on the painter: the highlight's outline when the groove was drawn
    // afresh, grey when it came from Fusion's cache, so the ticks turned
    // from blue to grey on a first click. Drawn on their own, they keep
    // Fusion's one colour for them.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderTickmarks)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider part(*slider);
        part.subControls = SC_SliderTickmarks;
        painter->save();
        QProxyStyle::drawComplexControl(control, &part, painter, widget);
        painter->restore();
        part.subControls = slider->subControls & ~SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &part, painter, widget);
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

void UseFixedStyle(QApplication& app)
{
    // The window is laid out to the pixel, so it keeps one style whatever
    // the desktop's: another style's larger indicators would not fit.
    app.setStyle(new RavoltStyle);
    // Fusion reads the desktop's colour scheme besides the palette: from Qt
    // 6.11 a dark scheme pales the check box's frame against the window's
    // yellow. The program's colours are light ones, so it asks for light.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    // The same palette for the application and for every class a desktop
    // theme may give a palette of its own (menus among them: the result's
    // and the tempo box's context menus are windows, which inherit no
    // palette from the widget they belong to).
    const QPalette palette = FixedPalette();
    QApplication::setPalette(palette);
    for (const char* className :
         {"QAbstractButton", "QCheckBox", "QRadioButton", "QToolButton", "QLabel", "QLineEdit",
          "QMenu", "QMenuBar", "QTextEdit", "QTextControl", "QAbstractItemView", "QHeaderView",
          "QTabBar", "QGroupBox", "QMessageBoxLabel"})
        QApplication::setPalette(palette, className);
}

} // namespace ravolt::style
