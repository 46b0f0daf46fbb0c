#include "controls/result_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <QtMath>

namespace {

constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

ResultLabel::ResultLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

bool ResultLabel::ownsLayout() const
{
    return textFormat() == Qt::PlainText && alignment() == kAlignment && !wordWrap() &&
           margin() == 0 && indent() <= 0 && frameWidth() == 0 && !buddy() && isEnabled() &&
           pixmap().isNull() && !text().isRightToLeft();
}

// As QPainter::drawText lays out a text that is aligned left and not
// wrapped: line breaks become line separators, a tab goes to the next stop
// of eight x widths, lines wide enough never to wrap, each line placed on a
// whole pixel below the one before with the font's leading between them.
void ResultLabel::ensureLayout() const
{
    const QString text = this->text();
    if (m_layout && text == m_laidOut)
        return;
    m_laidOut = text;
    m_lines.clear();

    const QFont shown(font(), this); // the font a painter on this label has
    const QFontMetricsF metrics(shown);
    m_emptyHeight = metrics.height();
    QString laidOut = text;
    bool tabs = false;
    for (QChar& c : laidOut) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\r')
            c = u' ';
        else if (c == u'\t')
            tabs = true;
    }
    m_layout.emplace(laidOut, shown, this);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    if (tabs)
        option.setTabStopDistance(qRound(metrics.horizontalAdvance(u'x') * 8));
    m_layout->setTextOption(option);
    // Keeps the shaped glyphs for the paint, which would shape them again.
    m_layout->setCacheEnabled(true);
    if (text.isEmpty())
        return;

    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        m_lines.push_back({height, width});
    }
    m_layout->endLayout();
}

QSize ResultLabel::sizeHint() const
{
    if (!ownsLayout())
        return QLabel::sizeHint();
    ensurePolished();
    ensureLayout();
    const QMargins margins = contentsMargins();
    const qreal width = m_lines.empty() ? 0 : m_lines.back().width;
    const qreal height = m_lines.empty() ? m_emptyHeight : m_lines.back().bottom;
    const QSize text(qCeil(width), qCeil(height));
    return (text + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
        .expandedTo(minimumSize());
}

// Unwrapped text needs its full width at any width: the same as the hint.
QSize ResultLabel::minimumSizeHint() const
{
    return ownsLayout() ? sizeHint() : QLabel::minimumSizeHint();
}

void ResultLabel::paintEvent(QPaintEvent* event)
{
    if (!ownsLayout()) {
        QLabel::paintEvent(event);
        return;
    }
    ensureLayout();
    QPainter painter(this);
    drawFrame(&painter);
    if (m_lines.empty())
        return;

    const QRect r = contentsRect();
    const std::size_t shown = shownLines();
    const Line& last = m_lines[shown];
    const qreal top = textTop();
    if (!QRectF(r).contains(QRectF(r.x(), top, last.width, last.bottom)))
        painter.setClipRect(r, Qt::IntersectClip);
    // The painter's own pen is the text's: the foreground role, one pixel.
    for (std::size_t i = 0; i <= shown; ++i)
        m_layout->lineAt(static_cast<int>(i)).draw(&painter, QPointF(r.x(), top));
}

// A label too short for its text shows the lines that reach its bottom,
// centred as a block and clipped, as drawText does.
std::size_t ResultLabel::shownLines() const
{
    const int height = contentsRect().height();
    std::size_t shown = 0;
    while (shown + 1 < m_lines.size() && m_lines[shown].bottom < height)
        ++shown;
    return shown;
}

qreal ResultLabel::textTop() const
{
    const QRect r = contentsRect();
    return m_lines.empty() ? r.y() : r.y() + (r.height() - m_lines[shownLines()].bottom) / 2;
}

QRect ResultLabel::characterRect(int offset) const
{
    ensurePolished();
    ensureLayout();
    if (offset < 0 || offset >= m_laidOut.size() || m_lines.empty())
        return QRect();
    const QTextLine line = m_layout->lineForTextPosition(offset);
    const qreal left = contentsRect().x() + line.cursorToX(offset);
    const qreal right =
        m_laidOut.at(offset) == u'\n' ? left : contentsRect().x() + line.cursorToX(offset + 1);
    const qreal top = textTop() + line.y();
    return QRect(QPoint(qRound(left), qRound(top)),
                 QPoint(qRound(right) - 1, qRound(top + line.height()) - 1));
}

int ResultLabel::offsetAt(QPoint point) const
{
    ensurePolished();
    ensureLayout();
    if (m_lines.empty() || !rect().contains(point))
        return -1;
    const qreal y = point.y() - textTop();
    const qreal x = point.x() - contentsRect().x();
    if (y < 0 || x < 0)
        return -1;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const bool below = i + 1 < m_layout->lineCount() && y >= m_layout->lineAt(i + 1).y();
        if (below)
            continue;
        if (y >= line.y() + line.height() && i + 1 == m_layout->lineCount())
            return -1;
        for (int at = line.textStart(); at < line.textStart() + line.textLength(); ++at) {
            if (m_laidOut.at(at) != u'\n' && x < line.cursorToX(at + 1))
                return at;
        }
        return -1;
    }
    return -1;
}

void ResultLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_layout.reset();
    QLabel::changeEvent(event);
}
