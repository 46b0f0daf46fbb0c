#include "tip_slider.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>

TipSlider::TipSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // The focus comes by a click without ever landing here: see event().
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QSlider::valueChanged, this, &TipSlider::onValueChanged);
    connect(this, &QSlider::sliderPressed, this, &TipSlider::onPressed);
    connect(this, &QSlider::sliderReleased, this, &TipSlider::onReleased);
    connect(this, &QSlider::sliderMoved, this, [this] {
        if (isTipShowing())
            placeTip();
    });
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

QRect TipSlider::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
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

// With tracking on, the value follows the thumb during a drag, and unlike
// sliderMoved, valueChanged comes when value() already holds the new
// position, which is what a listener reads. Only a mouse move can move the
// thumb in a drag, so a change outside one is someone else's.
void TipSlider::mouseMoveEvent(QMouseEvent* event)
{
    m_dragMoving = true;
    QSlider::mouseMoveEvent(event);
    m_dragMoving = false;
}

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
        m_tip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_tip->setObjectName(QStringLiteral("tip"));
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setAutoFillBackground(true);
        m_tip->setMargin(2);
        m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    m_tip->setText(m_tipText);
    placeTip();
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
    m_tip->adjustSize();
    const QRect thumb = thumbRect();
    const QPoint anchor = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
    m_tip->move(anchor.x() - m_tip->width() / 2, anchor.y() - m_tip->height() - 2);
}
