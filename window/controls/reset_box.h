// The Reset check box. Only reverse tab parks the keyboard focus on it, and
// there it stays until the box is toggled or another control is clicked:
// arrow keys do not move it on. The mouse never leaves it the focus: a left
// click that toggles it takes the focus for the toggle, as a native box
// does, for the window's Click handler to hand on; a click that does not
// toggle it (another button, or a press dragged off the box) leaves the
// focus where it was.
#pragma once

#include <QCheckBox>

class ResetBox : public QCheckBox {
    Q_OBJECT

  public:
    explicit ResetBox(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
