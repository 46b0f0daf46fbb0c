#include "controls/tip_slider.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

TipSlider::TipSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // The focus comes by a click without ever landing here: see event().
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QSlider::valueChanged, this, &TipSlider::onValueChanged);
    connect(this, &QSlider::sliderPressed, this, &TipSlider::onPressed);
    connect(this, &QSlider::sliderReleased, this, &TipSlider::onReleased);
    connect(this, &QSlider::actionTriggered, this, &TipSlider::onAction);
}

void TipSlider::setTipText(const QString& text)
{
    m_tipText = text;
    if (m_tip && m_tip->isVisible()) {
        m_tip->setText(text);
        placeTip();
    }
}

bool TipSlider::isTipShowing() const { return m_tip && m_tip->isVisible(); }

QRect TipSlider::thumbRect() const { return thumbAt(sliderPosition()); }

QRect TipSlider::thumbAt(int position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = position;
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TipSlider::focusInEvent(QFocusEvent* event)
{
    QSlider::focusInEvent(event);
    emit GotFocus();
    // Qt reports the slider as focused after this returns, after the focus
    // went elsewhere: tell assistive technology again where it is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus != this) {
                QAccessibleEvent event(focus, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
        },
        Qt::QueuedConnection);
}

// A press gives the focus to the slider where the window system would, but
// only says so: the focus goes straight where the window sends it, before
// the press starts a drag, and no one is told that the slider held it.
bool TipSlider::event(QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        event->spontaneous())
        emit GotFocus();
    return QSlider::event(event);
}

void TipSlider::mousePressEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    QSlider::mousePressEvent(event);
}

void TipSlider::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    const int before = sliderPosition();
    m_dragMoving = true;
    m_tipPlaced = false;
    QSlider::mouseMoveEvent(event);
    m_dragMoving = false;
    // Once a step, after the owner's new text: placed first with the old
    // text and again with the new, the tip moved twice, and each move
    // repaints what it uncovers (4% of a drag's step). Here for an owner
    // that writes no text.
    if (isTipShowing() && sliderPosition() != before && !m_tipPlaced)
        placeTip();
}

// Qt's slider moves by the desktop's lines per notch, a setting meant for
// scrolling text, and in one change however many notches an event holds.
void TipSlider::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->inverted() != invertedControls())
        delta = -delta;
    m_wheelDelta += delta;
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    for (; m_wheelDelta >= notch; m_wheelDelta -= notch)
        triggerAction(SliderSingleStepAdd);
    for (; m_wheelDelta <= -notch; m_wheelDelta += notch)
        triggerAction(SliderSingleStepSub);
    event->accept();
}

// A repeated page step, before it takes effect: none once the thumb has
// reached the held pointer. The first step of a track click comes before
// the repeat is set and always happens.
void TipSlider::onAction(int action)
{
    if (repeatAction() == SliderNoAction ||
        (action != SliderPageStepAdd && action != SliderPageStepSub))
        return;
    const QRect now = thumbAt(value());
    const bool forward = thumbAt(sliderPosition()).center().x() > now.center().x();
    if (forward ? m_pointer.x() <= now.right() : m_pointer.x() >= now.left()) {
        setRepeatAction(SliderNoAction);
        setSliderPosition(value());
    }
}

// With tracking on, the value follows the thumb during a drag, and unlike
// sliderMoved, valueChanged comes when value() already holds the new
// position, which is what a listener reads. Only a mouse move can move the
// thumb in a drag, so a change outside one is someone else's.
void TipSlider::onValueChanged()
{
    if (m_dragMoving)
        emit Scroll();
    else
        emit Change();
}

void TipSlider::onPressed()
{
    m_valueAtPress = value();
    if (!m_tip) {
        // A child of the window, not a popup of its own: Wayland gives a
        // client no say where a shown popup goes, so a popup tip would stay
        // where the drag began. Inside the window the tip is placed like
        // any control, and it is clipped to the window, which it never
        // leaves: there is room above the slider.
        m_tip = new QLabel(window());
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->setObjectName(QStringLiteral("tip"));
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setAutoFillBackground(true);
        m_tip->setMargin(2);
        m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    m_tip->setText(m_tipText);
    placeTip();
    m_tip->raise();
    m_tip->show();
}

void TipSlider::onReleased()
{
    if (m_tip)
        m_tip->hide();
    if (value() != m_valueAtPress)
        emit Change();
}

// Above the thumb, centred on it, like a tool tip that follows the pointer.
void TipSlider::placeTip()
{
    m_tipPlaced = true;
    m_tip->adjustSize();
    const QRect thumb = thumbRect();
    const QPoint anchor = mapTo(m_tip->parentWidget(), QPoint(thumb.center().x(), thumb.top()));
    m_tip->move(anchor.x() - m_tip->width() / 2, anchor.y() - m_tip->height() - 2);
}
