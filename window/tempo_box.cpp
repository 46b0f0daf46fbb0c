#include "tempo_box.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The text without control characters and without halves of surrogate pairs.
QString Clean(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c).append(text.at(++i));
        } else if (!c.isSurrogate() && c.category() != QChar::Other_Control) {
            out.append(c);
        }
    }
    return out;
}

// Code points in a clean text.
qsizetype Characters(const QString& clean)
{
    qsizetype n = 0;
    for (const QChar c : clean)
        n += !c.isLowSurrogate();
    return n;
}

// The first `count` code points of a clean text.
QString FirstCharacters(const QString& clean, qsizetype count)
{
    qsizetype end = 0;
    for (; end < clean.size() && count > 0; --count)
        end += clean.at(end).isHighSurrogate() ? 2 : 1;
    return clean.left(end);
}

// The keypad's decimal key, which sends a point or a comma as its layout
// has it.
bool IsKeypadDecimal(const QKeyEvent* event)
{
    return event->modifiers() == Qt::KeypadModifier &&
           ((event->key() == Qt::Key_Period && event->text() == QLatin1String(".")) ||
            (event->key() == Qt::Key_Comma && event->text() == QLatin1String(",")));
}

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// Every change of the text passes through the line edit's validator, whatever
// made it, so the rules live here. The validator sees only the new text and
// the cursor; an insertion ends at the cursor, and what follows it is text the
// box held before, which is already clean.
class TempoBox::Filter : public QValidator {
  public:
    Filter(TempoBox* box) : QValidator(box), m_box(box) {}

    int maxCharacters = 32767;

    void accepted(const QString& text) { m_previous = text; }

    State validate(QString& text, int& cursor) const override
    {
        if (text == m_previous)
            return Acceptable;
        QString head = text.left(cursor);
        QString tail = text.mid(cursor);
        if (!m_previous.endsWith(tail)) { // the cursor is not where an insertion ended
            head = text;
            tail.clear();
        }
        for (qsizetype i = 0; i < head.size(); ++i) {
            if (IsLineEnd(head.at(i).unicode())) {
                head.truncate(i);
                break;
            }
        }
        tail = Clean(tail);
        head = FirstCharacters(Clean(head), qMax(0, maxCharacters - Characters(tail)));
        const QString fixed = head + tail;
        // An edit that leaves the text as it was is refused, which undoes it
        // without a change notification. A program's setText has no undo
        // step; it is only cleaned.
        if (fixed == m_previous && m_box->isUndoAvailable())
            return Invalid;
        if (fixed != text) {
            text = fixed;
            cursor = static_cast<int>(head.size());
        }
        return Acceptable;
    }

  private:
    TempoBox* m_box;
    QString m_previous;
};

TempoBox::TempoBox(QWidget* parent) : QLineEdit(parent), m_filter(new Filter(this))
{
    setValidator(m_filter);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter->accepted(text); });
}

int TempoBox::maxCharacters() const { return m_filter->maxCharacters; }

void TempoBox::setMaxCharacters(int count)
{
    m_filter->maxCharacters = count;
    // The line edit cuts by UTF-16 units before the filter sees the text:
    // room for two units a character lets the filter make the exact cut.
    setMaxLength(2 * count);
}

// Qt asks the owner of the clipboard for its list of formats and then for
// the text, and asks afresh each time it is not given the list: 5 s each
// time an owner does not answer. Asked here for the list once, a paste from
// such an owner costs one wait and inserts nothing; the line edit's own
// paste follows only when there is text to fetch.
bool TempoBox::holdsText(QClipboard::Mode mode) const
{
    if (isReadOnly())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data)
        return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format.startsWith(QLatin1String("text/plain"));
    });
}

QMenu* TempoBox::createStandardContextMenu()
{
    QMenu* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool showKeys =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        hints->showShortcutsInContextMenus();
    const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name,
                         bool enabled) {
        QString label = QLineEdit::tr(text);
        if (showKeys && key != QKeySequence::UnknownKey)
            label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label);
        action->setObjectName(QLatin1String(name));
        const QIcon icon = QIcon::fromTheme(QLatin1String(name));
        if (!icon.isNull())
            action->setIcon(icon);
        action->setEnabled(enabled);
        return action;
    };
    const bool writable = !isReadOnly();
    const bool copyable = hasSelectedText() && echoMode() == QLineEdit::Normal;
    if (writable) {
        connect(add("&Undo", QKeySequence::Undo, "edit-undo", isUndoAvailable()),
                &QAction::triggered, this, &QLineEdit::undo);
        connect(add("&Redo", QKeySequence::Redo, "edit-redo", isRedoAvailable()),
                &QAction::triggered, this, &QLineEdit::redo);
        menu->addSeparator();
        connect(add("Cu&t", QKeySequence::Cut, "edit-cut", copyable), &QAction::triggered, this,
                &QLineEdit::cut);
    }
    connect(add("&Copy", QKeySequence::Copy, "edit-copy", copyable), &QAction::triggered, this,
            &QLineEdit::copy);
    if (writable) {
        connect(add("&Paste", QKeySequence::Paste, "edit-paste", true), &QAction::triggered, this,
                [this] {
                    if (holdsText(QClipboard::Clipboard))
                        paste();
                });
        connect(add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelectedText()),
                &QAction::triggered, this, &QLineEdit::del);
    }
    menu->addSeparator();
    connect(add("Select All", QKeySequence::SelectAll, "select-all",
                !text().isEmpty() && selectedText().size() < text().size()),
            &QAction::triggered, this, &QLineEdit::selectAll);
    return menu;
}

// Key presses rather than shortcuts: a shortcut takes the press before it
// is delivered, and a screen reader, which hears the window's presses, would
// never echo the key.
void TempoBox::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        emit PageKey(key == Qt::Key_PageUp);
    } else if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection, as the line edit has it.
        const bool selection =
            key == Qt::Key_Insert && modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
        if (holdsText(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    } else if (const QString separator = locale().decimalPoint();
               IsKeypadDecimal(event) && !IsAscii(separator)) {
        // Where the locale writes a separator of its own, the keypad's
        // decimal key types it, as the figures and the rate show it.
        QKeyEvent typed(event->type(), key, event->modifiers(), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), separator,
                        event->isAutoRepeat(), static_cast<quint16>(event->count()),
                        event->device());
        QLineEdit::keyPressEvent(&typed);
        event->setAccepted(typed.isAccepted());
        return;
    } else if (modifiers == Qt::ShiftModifier && key == Qt::Key_F10) {
        // Qt opens a context menu from the Menu key by itself, not from this.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, cursorRect().center(),
                               mapToGlobal(cursorRect().center()));
        QCoreApplication::sendEvent(this, &menu);
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TempoBox::focusInEvent(QFocusEvent* event)
{
    m_focusedByPress = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void TempoBox::focusOutEvent(QFocusEvent* event)
{
    m_focusedByPress = m_arrival = m_holding = false;
    QLineEdit::focusOutEvent(event);
}

// A press that brings the focus, and the presses of a double or triple click
// it begins, leave the selection alone until the button is let go.
bool TempoBox::isArrival(const QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (std::exchange(m_focusedByPress, false) && left) {
        m_arrival = true;
        m_arrivalTime = event->timestamp();
        m_arrivalAt = event->globalPosition().toPoint();
        return true;
    }
    const QStyleHints* hints = QGuiApplication::styleHints();
    m_arrival = m_arrival && left &&
                event->timestamp() - m_arrivalTime <
                    static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                (event->globalPosition().toPoint() - m_arrivalAt).manhattanLength() <=
                    hints->mouseDoubleClickDistance();
    return m_arrival;
}

// Takes the event when it belongs to the gesture that brought the focus.
bool TempoBox::holdArrival(QMouseEvent* event)
{
    if (!isArrival(event))
        return false;
    m_holding = true;
    event->accept();
    return true;
}

void TempoBox::mousePressEvent(QMouseEvent* event)
{
    if (!holdArrival(event))
        QLineEdit::mousePressEvent(event);
}

void TempoBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_holding) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TempoBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_holding = false;
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !holdsText(QClipboard::Selection)) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Some event sources send a double click without the press before it, or
// make one of a press in the box and a click just before elsewhere.
void TempoBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!holdArrival(event))
        QLineEdit::mouseDoubleClickEvent(event);
}
