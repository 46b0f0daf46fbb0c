// The window's own title bar on a Wayland compositor that leaves the frame
// to the client (weston, GNOME's mutter): a caption, minimize and close, and
// no maximize. Qt's decorations draw maximize whatever the window's flags
// say (bradient up to 6.11; adwaita shows what the desktop's button layout
// names), and the window is of a fixed size. Loaded by Qt's decoration
// factory as the plugin "ravolt" (platform/wayland_plugins.cpp chooses it).
//
// The frame has no resize edges, and a double click on the bar does
// nothing: there is no size to change to. A right click asks the compositor
// for its window menu, which offers what the compositor allows a window of
// a fixed size.
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformwindow.h> // QWINDOWSIZE_MAX

#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>
// Qt's platform window, for the states the compositor gave it. Its header
// includes protocol wrappers and configuration headers that Qt generates as
// it builds, which the headers taken from Qt's source (Debian 12) lack and
// which Qt 6.8 keeps in a module of their own: the one member read is
// declared here, as Qt's Wayland client exports it (6.4 to 6.11 alike).
namespace QtWaylandClient {
class Q_WAYLANDCLIENT_EXPORT QWaylandWindow {
  public:
    Qt::WindowStates windowStates() const;
};
} // namespace QtWaylandClient

#include <algorithm>

namespace {

using QtWaylandClient::QWaylandAbstractDecoration;
using QtWaylandClient::QWaylandInputDevice;

// In logical pixels. The bar is as high as Qt's own, so a window framed
// by either takes the same room on the screen.
constexpr int kBarHeight = 30;
constexpr int kBorder = 3;
constexpr int kButton = 18; // square
constexpr int kButtonSpacing = 5;
constexpr int kRightMargin = 8;
constexpr int kIcon = 22;
constexpr int kCaptionPixels = 14;
// The buttons' glyphs, drawn with a pen of kGlyphPen. Each arm of the close
// button's cross reaches kCrossReach from the centre of its square, across
// and down alike, so that the cross spans a little under its middle half.
// The minimize button's bar lies kMinimizeInset in from the sides and the
// foot of its square.
constexpr int kGlyphPen = 2;
constexpr qreal kCrossReach = kButton / 4.5;
constexpr int kMinimizeInset = 5;

class TitleBar final : public QWaylandAbstractDecoration {
  public:
    enum class Button { None, Minimize, Close };

    TitleBar();

    QMargins margins(MarginsType type) const override
    {
        takeMaximizedSize();
        if (type == ShadowsOnly)
            return {}; // no shadows
        return {kBorder, kBarHeight, kBorder, kBorder};
    }

    bool handleMouse(QWaylandInputDevice* device, const QPointF& local, const QPointF& global,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    bool handleTouch(QWaylandInputDevice* device, const QPointF& local, const QPointF& global,
                     QEventPoint::State state, Qt::KeyboardModifiers modifiers) override;

  protected:
    void paint(QPaintDevice* device) override;

  private:
    void paintFrame(QPainter& p, const QColor& fill) const;
    void paintCaption(QPainter& p, const QColor& ink) const;
    void paintButtons(QPainter& p, const QColor& ink) const;
    void takeMaximizedSize() const;
    QRectF surface() const;
    QRectF buttonRect(Button button) const;
    Button buttonAt(const QPointF& local) const;
    void press(Button button);

    Button m_pressed = Button::None; // a button press waiting for its release
    bool m_drawnActive = false;      // as last drawn
};

TitleBar::TitleBar()
{
    // The bar is drawn only with the window's next picture, and Qt draws
    // none of its own when the activation alone changes: the bar drawn at
    // the start, before the window is active, would stay inactive, and one
    // drawn active would stay so when another window takes the focus.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        QWindow* const shown = window();
        if (!shown || shown->isActive() == m_drawnActive)
            return;
        update();
        shown->requestUpdate();
    });
}

// A compositor that maximizes the window by itself (weston's key, say)
// ends the connection unless the frame takes the configured size exactly,
// and Qt clamps that size to the window's limits. Nothing of the window's
// sees the state before the size is clamped; the frame's margins are asked
// for in between, once the state is known, so the limits are lifted here.
// The window (fixed_size_window.h) lifts its own to match as the state
// reaches it, asks to leave the state, and puts the limits back after.
void TitleBar::takeMaximizedSize() const
{
    QWindow* const shown = window();
    if (!shown || !waylandWindow() || !(waylandWindow()->windowStates() & Qt::WindowMaximized) ||
        shown->minimumSize() != shown->maximumSize())
        return;
    shown->setMinimumSize(QSize(0, 0));
    shown->setMaximumSize(QSize(QWINDOWSIZE_MAX, QWINDOWSIZE_MAX));
}

QRectF TitleBar::surface() const
{
    return QRectF(QPointF(0, 0), QSizeF(window()->size().grownBy(margins(Full))));
}

QRectF TitleBar::buttonRect(Button button) const
{
    // From the right: close, then minimize.
    const int fromRight = button == Button::Close ? 0 : 1;
    const qreal right = surface().right() - kRightMargin - fromRight * (kButton + kButtonSpacing);
    return {right - kButton, (kBarHeight - kButton) / 2.0, qreal(kButton), qreal(kButton)};
}

TitleBar::Button TitleBar::buttonAt(const QPointF& local) const
{
    for (const Button button : {Button::Close, Button::Minimize}) {
        if (buttonRect(button).contains(local))
            return button;
    }
    return Button::None;
}

void TitleBar::press(Button button)
{
    if (button == Button::Close) {
        // As the user's request to close: the window may refuse. Queued, as
        // closing may take the decoration with the surface while this
        // still handles the click.
        QMetaObject::invokeMethod(
            window(),
            [window = QPointer<QWindow>(window())] {
                if (window)
                    window->close();
            },
            Qt::QueuedConnection);
    } else if (button == Button::Minimize)
        window()->setWindowState(Qt::WindowMinimized);
}

void TitleBar::paint(QPaintDevice* device)
{
    const QPalette palette = QGuiApplication::palette();
    const bool active = window()->isActive();
    m_drawnActive = active;
    const QColor ink =
        palette.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    QPainter p(device);
    paintFrame(p, palette.color(QPalette::Active, QPalette::Window));
    paintCaption(p, ink);
    paintButtons(p, ink);
}

// The frame alone: the client area is the window's own to paint.
void TitleBar::paintFrame(QPainter& p, const QColor& fill) const
{
    const QRectF all = surface();
    QPainterPath frame;
    frame.addRect(all);
    QPainterPath client;
    client.addRect(all.marginsRemoved(QMarginsF(margins(Full))));
    p.fillPath(frame.subtracted(client), fill);
}

// The window's icon at the left, and the caption centred on the bar, or as
// far right as the icon allows; elided before the buttons.
void TitleBar::paintCaption(QPainter& p, const QColor& ink) const
{
    qreal captionLeft = kBorder + kButtonSpacing;
    const QIcon icon = window()->icon();
    if (!icon.isNull()) {
        icon.paint(&p, QRect(kBorder + kButtonSpacing, (kBarHeight - kIcon) / 2, kIcon, kIcon));
        captionLeft += kIcon + kButtonSpacing;
    }

    const QString title = window()->title();
    if (title.isEmpty())
        return;
    QFont font = QGuiApplication::font();
    font.setPixelSize(kCaptionPixels);
    p.setFont(font);
    p.setPen(ink);
    const qreal captionRight = buttonRect(Button::Minimize).left() - kButtonSpacing;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, captionRight - captionLeft);
    const qreal width = metrics.horizontalAdvance(shown);
    const qreal left =
        std::max(captionLeft, std::min((surface().width() - width) / 2, captionRight - width));
    p.drawText(QRectF(left, 0, width + 1, kBarHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// The close button's cross smoothed along its slant; the minimize button's
// bar lies along the rows of pixels and is drawn without.
void TitleBar::paintButtons(QPainter& p, const QColor& ink) const
{
    p.setPen(QPen(ink, kGlyphPen));
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = buttonRect(Button::Close).center();
    p.drawLine(centre + QPointF(-kCrossReach, -kCrossReach),
               centre + QPointF(kCrossReach, kCrossReach));
    p.drawLine(centre + QPointF(-kCrossReach, kCrossReach),
               centre + QPointF(kCrossReach, -kCrossReach));
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF minimize =
        buttonRect(Button::Minimize)
            .adjusted(kMinimizeInset, kMinimizeInset, -kMinimizeInset, -kMinimizeInset);
    p.drawLine(minimize.bottomLeft(), minimize.bottomRight());
}

bool TitleBar::handleMouse(QWaylandInputDevice* device, const QPointF& local, const QPointF&,
                           Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    const QRectF client = surface().marginsRemoved(QMarginsF(margins(Full)));
    if (client.contains(local)) {
        setMouseButtons(buttons);
        return false; // the window's own
    }
    const bool onBar =
        local.y() < kBarHeight && local.x() >= kBorder && local.x() < surface().right() - kBorder;
    const Button over = onBar ? buttonAt(local) : Button::None;
    if (isLeftReleased(buttons)) {
        // A click is a press and a release on the same button.
        if (over != Button::None && over == m_pressed)
            press(over);
        m_pressed = Button::None;
    } else if (onBar && isRightClicked(buttons)) {
        showWindowMenu(device);
    } else if (onBar && isLeftClicked(buttons)) {
        m_pressed = over;
        if (over == Button::None)
            startMove(device, buttons);
    }
    setMouseButtons(buttons);
    return true;
}

bool TitleBar::handleTouch(QWaylandInputDevice* device, const QPointF& local, const QPointF&,
                           QEventPoint::State state, Qt::KeyboardModifiers)
{
    if (state != QEventPoint::Pressed || local.y() >= kBarHeight)
        return false;
    const Button over = buttonAt(local);
    if (over != Button::None) {
        press(over);
    } else {
        // A move starts from a left press the decoration has not seen yet.
        setMouseButtons(Qt::NoButton);
        startMove(device, Qt::LeftButton);
        setMouseButtons(Qt::NoButton);
    }
    return true;
}

} // namespace

class RavoltTitleBarPlugin : public QtWaylandClient::QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "title_bar.json")

  public:
    QWaylandAbstractDecoration* create(const QString&, const QStringList&) override
    {
        return new TitleBar;
    }
};

#include "title_bar.moc"
