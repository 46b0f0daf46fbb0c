#include "accessibility/interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMargins>

#include "accessibility/announcer.h"
#include "controls/result_label.h"
#include "controls/tempo_box.h"
#include "controls/tip_slider.h"
#include "ravolt/core.h"

namespace ravolt::accessibility {
namespace {

// The offset to ask Qt's textAtOffset() for: at the end of the text, the
// word or sentence is the one that ends there. Qt 6.4 looks past the end
// for it, and the program dies or spins for ever.
int OffsetForTextAt(int offset, int characterCount, QAccessible::TextBoundaryType type)
{
    if (offset == characterCount && offset > 0 &&
        (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary))
        return offset - 1;
    return offset;
}

// The tempo box's description: the rate and the first rows of the result,
// as the window shows them now and in the words of the announcements (so
// that a result kept beside a tempo that is not a number is said to be
// so), so that a reader's where-am-I in the box says them too (the focus
// never goes to either). Only with Qt before 6.8,
// where Orca 43 asks for the description each time it reads it. Orca 48
// keeps one it has read until told of a new one, and up to 2 s after; 51
// until the focus moves, even once told; both speak each new one they are
// told of. Either would read out figures gone from the screen, or say every
// change twice.
QString StateNow(const TempoBox* box)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (const QWidget* window = box->parentWidget()) {
        const auto* announcer = dynamic_cast<const Announcer*>(
            window->findChild<QWidget*>(QStringLiteral("announcer")));
        if (announcer)
            return announcer->stateNow();
    }
#else
    Q_UNUSED(box);
#endif
    return QString();
}

// Qt's slider reports the bare position, 1 to 20. The value here is the
// rate, so that a reader says "1.5" where the tip says "1.5x"; the text of
// the value is the tip itself, for the bridges that pass it on (Qt 6.4's
// AT-SPI bridge does not).
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SliderAccessible(TipSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? slider()->tipText() : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return RateAt(slider()->value()); }
    // A write of the value, like the program's own: Change and the
    // recompute follow.
    void setCurrentValue(const QVariant& value) override
    {
        slider()->setValue(PositionForRate(value.toDouble()));
    }
    QVariant maximumValue() const override { return RateAt(slider()->maximum()); }
    QVariant minimumValue() const override { return RateAt(slider()->minimum()); }
    QVariant minimumStepSize() const override { return RateAt(slider()->singleStep()); }

  private:
    TipSlider* slider() const { return static_cast<TipSlider*>(object()); }
};

// The result label as text, so that a reader can go through it line by line
// instead of hearing its eight lines as one. Its name is the whole text.
// Each character is where the label draws it.
class ResultAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ResultAccessible(ResultLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // Empty, the label takes no room on screen: it is reported hidden, and
    // named for what it would show, so that nothing a reader finds is
    // nameless.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text().isEmpty() ? QStringLiteral("No result") : label()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        if (label()->text().isEmpty())
            s.invisible = true;
        return s;
    }

    // Nothing in it can be selected, and it has no caret.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(
            OffsetForTextAt(offset, characterCount(), type), type, startOffset, endOffset);
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    QRect characterRect(int offset) const override
    {
        const QRect r = label()->characterRect(offset);
        return r.isNull() ? r : QRect(label()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return label()->offsetAt(label()->mapFromGlobal(point));
    }

  private:
    ResultLabel* label() const { return static_cast<ResultLabel*>(object()); }
};

// The tempo box as Qt presents a line edit, but for its text attributes:
// Qt's gives every offset an empty run of its own, from which Orca 43
// builds the box's line one character short ("12" for 120) when the box is
// presented anew, as after its menu. Here the whole text is one run.
class TempoBoxAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
  public:
    explicit TempoBoxAccessible(TempoBox* box) : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->text();
        if (t == QAccessible::Description && box()->accessibleDescription().isEmpty())
            return StateNow(box());
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (box()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        s.selectableText = true;
        return s;
    }

    // Text.
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        box()->setSelection(startOffset, endOffset - startOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            box()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    // -2 is the caret, as Qt's own line edit takes it.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset,
                                                          type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset,
                                                         type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        if (offset == -2)
            offset = cursorPosition();
        return QAccessibleTextInterface::textAtOffset(
            OffsetForTextAt(offset, characterCount(), type), type, startOffset, endOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = box()->text();
        if (offset < 0 || offset >= all.size())
            return QRect();
        // The text is centred in the box's contents, between its margins.
        const QMargins margins = box()->textMargins();
        const QRect contents = box()->contentsRect().marginsRemoved(margins);
        const QFontMetrics metrics(box()->font());
        const int left = contents.left() + (contents.width() - metrics.horizontalAdvance(all)) / 2;
        const int x = left + metrics.horizontalAdvance(all.left(offset));
        const int y = contents.top() + (contents.height() - metrics.height()) / 2;
        const QRect r(x, y, metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(box()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint at = box()->mapFromGlobal(point);
        if (!box()->rect().contains(at))
            return -1;
        return box()->cursorPositionAt(at);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // Editable text: a write of the text, as from the program.
    void deleteText(int startOffset, int endOffset) override
    {
        box()->setText(box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override
    {
        box()->setText(box()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
    }

  private:
    TempoBox* box() const { return static_cast<TempoBox*>(object()); }
};

} // namespace

QAccessibleInterface* SliderInterface(TipSlider* slider) { return new SliderAccessible(slider); }

QAccessibleInterface* TempoBoxInterface(TempoBox* box) { return new TempoBoxAccessible(box); }

QAccessibleInterface* ResultInterface(ResultLabel* label) { return new ResultAccessible(label); }

void ReportFocusBack(QWidget& widget)
{
    QAccessibleEvent focus(&widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

} // namespace ravolt::accessibility
