#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMargins>
#include <QStringList>

#include "ravolt/core.h"
#include "result_label.h"
#include "tempo_box.h"
#include "tip_slider.h"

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

// A musician mostly wants the beat and its half; the other rows are fixed
// multiples of the first and are one review away in the result label.
// Eight lines take some seconds to speak, and the next keystroke would cut
// them off anyway.
QString FirstRows(const QString& result)
{
    return result.split(u'\n').mid(1, 2).join(QStringLiteral(", "));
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

class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }
    // Until the first announcement, what the object is for.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString message = static_cast<Announcer*>(object())->message();
        return message.isEmpty() ? QStringLiteral("Announcements") : message;
    }
};

} // namespace

QAccessibleInterface* SliderInterface(TipSlider* slider) { return new SliderAccessible(slider); }

QAccessibleInterface* TempoBoxInterface(TempoBox* box) { return new TempoBoxAccessible(box); }

QAccessibleInterface* ResultInterface(ResultLabel* label) { return new ResultAccessible(label); }

QAccessibleInterface* AnnouncerInterface(QObject* object)
{
    if (auto* announcer = dynamic_cast<Announcer*>(object))
        return new AnnouncerAccessible(announcer);
    return nullptr;
}

void ReportFocusBack(QWidget& widget)
{
    QAccessibleEvent focus(&widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

Announcer::Announcer(QWidget& window, const AnnouncedControls& controls,
                     const ravolt::NumberFormat& format)
    : m_controls(controls), m_format(format), m_reset(controls.reset->isChecked()),
      m_rate(controls.rateCaption->text()), m_result(controls.result->text()),
      m_tempo(controls.tempo->text())
{
    // Into the window only now that it is an Announcer: Qt 6.11 reports a
    // new parent to assistive technology at once, and the interface it makes
    // then, kept for the object's life, would be that of a plain widget.
    setParent(&window);
    setObjectName(QStringLiteral("announcer"));
    hide();
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &Announcer::announce);
    connect(controls.reset, &QCheckBox::toggled, this, &Announcer::onChanged);
    controls.tempo->installEventFilter(this);
}

// The result on screen is the one of the last recompute that replaced it:
// what it is for is known only as it is written.
void Announcer::recomputed(ravolt::ResultKind outcome)
{
    m_lastKept = outcome == ravolt::ResultKind::Keep;
    if (outcome == ravolt::ResultKind::Replace) {
        m_resultTempo = m_controls.tempo->text().trimmed();
        m_resultRate = m_controls.rate->tipText();
    } else if (outcome == ravolt::ResultKind::Clear) {
        m_resultTempo.clear();
        m_resultRate.clear();
    }
    onChanged();
}

bool Announcer::isKept() const { return m_lastKept && !m_controls.tempo->text().isEmpty(); }

QString Announcer::keptFor() const
{
    if (m_controls.result->text().isEmpty())
        return QStringLiteral("no result");
    return QStringLiteral("the result is for %1 at %2").arg(m_resultTempo, m_resultRate);
}

QString Announcer::stateNow() const
{
    const QString result = m_controls.result->text();
    QString state;
    if (isKept())
        state = m_controls.tempo->text() + QStringLiteral(" is not a number; ") + keptFor();
    else
        state = result.isEmpty() ? QStringLiteral("No result") : FirstRows(result);
    return m_controls.rateCaption->text() + QStringLiteral(". ") + state;
}

// A Tab in the box offers the focus to the slider, which hands it straight
// back: the box keeps the focus, and a reader hears of it only from the
// selection, which is new only when the whole tempo was not selected
// before. Otherwise the user would hear the key and nothing of where the
// focus is.
bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.tempo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const TempoBox* box = m_controls.tempo;
        const bool whole = box->selectedText() == box->text();
        if (whole) {
            QTimer::singleShot(0, this, [this] {
                if (m_controls.tempo->hasFocus()) {
                    m_focusKept = true;
                    onChanged();
                }
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// What is said is what the window shows once it has been still for a
// moment. A reader is busy with each key for a while after it, and speaks an
// announcement only when it gets to it: one sent between two quick keys
// came after the second, naming a figure gone from the screen, and every
// key of a burst had its own. An edit with Reset checked recomputes twice,
// and a drag many times per event, which the wait takes together too.
void Announcer::onChanged()
{
    // With no assistive technology listening there is no one to tell: the
    // texts are only kept (two shared copies), so that what is said once a
    // reader starts is what changed. The announcing was 3% of a keystroke.
    if (!QAccessible::isActive()) {
        m_reset = m_controls.reset->isChecked();
        m_rate = m_controls.rateCaption->text();
        m_result = m_controls.result->text();
        m_tempo = m_controls.tempo->text();
        m_keptSaid = isKept();
        m_rateHeld = m_copied = m_focusKept = false;
        return;
    }
    const QString tempo = m_controls.tempo->text();
    const bool hesitating =
        isKept() && tempo != m_tempo && ravolt::MayBecomeNumber(tempo.toStdString(), m_format);
    m_quiet.start(hesitating ? kHesitationMs : kQuietMs);
}

// A Page key at either end changes nothing, and silence would leave the
// user unsure whether the key was heard.
void Announcer::rateHeld()
{
    m_rateHeld = true;
    onChanged();
}

void Announcer::resultCopied()
{
    m_copied = true;
    onChanged();
}

void Announcer::announce()
{
    const bool reset = m_controls.reset->isChecked();
    const QString rate = m_controls.rateCaption->text();
    const QString result = m_controls.result->text();
    const QString tempo = m_controls.tempo->text();
    const bool kept = isKept();
    QStringList said;
    if (m_focusKept) {
        const QString name = m_controls.tempo->accessibleName();
        said << (tempo.isEmpty()
                     ? name + QStringLiteral(": empty")
                     : name + QStringLiteral(": ") + tempo + QStringLiteral(" selected"));
    }
    if (m_copied)
        said << QStringLiteral("Result copied");
    if (reset != m_reset)
        said << (reset ? QStringLiteral("Reset checked") : QStringLiteral("Reset not checked"));
    bool rateSaid = true;
    if (m_rateHeld) {
        const bool top = m_controls.rate->value() == m_controls.rate->maximum();
        said << rate + (top ? QStringLiteral(", the highest") : QStringLiteral(", the lowest"));
    } else if (rate != m_rate) {
        said << rate;
    } else {
        rateSaid = false;
    }
    if (kept) {
        // Figures beside a tempo they were not computed from are never said
        // without what they are for; a new rate leaves them as they were.
        if (tempo != m_tempo || !m_keptSaid) {
            QString part = tempo + QStringLiteral(" is not a number; ") + keptFor();
            if (result != m_result && !result.isEmpty())
                part += QStringLiteral(": ") + FirstRows(result);
            said << part;
        } else if (rateSaid && !result.isEmpty()) {
            said << QStringLiteral("The result is still for %1 at %2")
                        .arg(m_resultTempo, m_resultRate);
        }
    } else if (result != m_result || m_keptSaid) {
        // A number back after one that was not: its result, even if the
        // same, so that the user knows the tempo is read again.
        said << (result.isEmpty() ? QStringLiteral("Result cleared") : FirstRows(result));
    }
    m_reset = reset;
    m_rate = rate;
    m_result = result;
    m_tempo = tempo;
    m_keptSaid = kept;
    m_rateHeld = m_copied = m_focusKept = false;
    if (said.isEmpty())
        return;
    m_message = said.join(QStringLiteral(". "));
    // The name first, so that a reader that keeps names in a cache has the
    // new one when it reads the notification.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(this, m_message);
    QAccessible::updateAccessibility(&announcement);
#else
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

} // namespace ravolt::accessibility
