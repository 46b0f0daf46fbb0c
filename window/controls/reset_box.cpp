#include "controls/reset_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

ResetBox::ResetBox(QWidget* parent) : QCheckBox(parent)
{
    // A press of any button would give a click-focus widget the focus before
    // the box knew whether the press toggles it.
    setFocusPolicy(Qt::TabFocus);
}

void ResetBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept(); // a button would move the focus to its neighbour
        return;
    default:
        QCheckBox::keyPressEvent(event);
    }
}

void ResetBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
        setFocus(Qt::MouseFocusReason);
    QCheckBox::mouseReleaseEvent(event);
}
