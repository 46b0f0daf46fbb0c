// A horizontal QSlider that behaves as the window's rate control expects:
//  - Scroll() on every move of the thumb while the user drags it;
//  - Change() on every other change of the value (a track click, the wheel,
//    a write from the program, even in the middle of a drag) and once when
//    a drag that moved it ends;
//  - GotFocus() whenever the keyboard focus comes to it: on setFocus(), on a
//    mouse press, and where the window offers it (offerFocus(), for Tab and
//    Backtab). Only setFocus() makes it land; its owner hands it back;
//  - a tip text, written by its owner, shown beside the thumb for as long as
//    the thumb is held and kept next to it as it moves;
//  - one small step for each notch of the wheel, each its own Change;
//  - a button held on the track repeats page steps toward the pointer and
//    stops once the thumb has reached it.
#pragma once

#include <QSlider>
#include <QString>

class QLabel;

class TipSlider : public QSlider {
    Q_OBJECT

  public:
    explicit TipSlider(QWidget* parent = nullptr);

    QString tipText() const { return m_tipText; }
    void setTipText(const QString& text);
    bool isTipShowing() const;
    // Whether a button held on the track is still paging the thumb.
    bool isPaging() const { return repeatAction() != SliderNoAction; }

    // The focus comes to the slider by Tab or Backtab, and the owner hands
    // it back before it lands, so that no one sees the slider focused.
    void offerFocus() { emit GotFocus(); }

    // Where the style draws the thumb, in the slider's coordinates, now and
    // at a given position.
    QRect thumbRect() const;
    QRect thumbAt(int position) const;

  signals:
    void Scroll();
    void Change();
    void GotFocus();

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void onValueChanged();
    void onPressed();
    void onReleased();
    void placeTip();
    void onAction(int action);

    QString m_tipText;
    QLabel* m_tip = nullptr; // made on the first drag: most sessions never drag
    int m_valueAtPress = 0;
    bool m_dragMoving = false; // inside a mouse move: a value change is the drag's
    bool m_tipPlaced = false;  // since the mouse move began
    QPoint m_pointer;          // where the held button is
    int m_wheelDelta = 0;      // of a notch not yet turned in full
};
