// A label of plain text that lays its text out once per new text and keeps
// that layout for both its size hint and its paint.
//
// QLabel shapes its text three times for a size hint (sizeHint() goes
// through minimumSizeHint(), which measures for three widths) and once more
// in every paint. For the eight lines of the result, written on every
// keystroke, that was most of what a keystroke cost. The pixels and the
// sizes are QLabel's own: the lines are placed as QPainter::drawText places
// them, and the size is what QLabel's size hint would be.
//
// The label keeps QLabel's defaults: plain text, left to right, aligned left
// and centred vertically, no word wrap, margin, indent, frame or buddy, and
// enabled. Set up otherwise, it leaves its size and its paint to QLabel.
#pragma once

#include <QLabel>
#include <QString>
#include <QTextLayout>

#include <optional>
#include <vector>

class ResultLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ResultLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the character at `offset` of the text is drawn, in the label's
    // coordinates; a line feed has no width, at the end of its line. Empty
    // for an offset outside the text.
    QRect characterRect(int offset) const;
    // The offset of the character drawn at `point`, in the label's
    // coordinates, or -1; a point between two lines is in the upper one.
    int offsetAt(QPoint point) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool ownsLayout() const;
    // Lays out text() unless the layout holds it already.
    void ensureLayout() const;
    // How many lines a paint shows, from the first, and the top of the
    // first; with the layout made.
    std::size_t shownLines() const;
    qreal textTop() const;

    struct Line {
        qreal bottom; // from the top of the first line
        qreal width;  // the widest line down to this one
    };
    mutable std::optional<QTextLayout> m_layout;
    mutable QString m_laidOut; // the text m_layout holds
    mutable std::vector<Line> m_lines;
    mutable qreal m_emptyHeight = 0; // the height of no text: one line's
};
