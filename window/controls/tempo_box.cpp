#include "controls/tempo_box.h"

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

// What the box does with a character that would show as one thing and be
// read as another, or not be seen at all. It holds only text that the result
// is computed from as it looks, so nothing comes in that shows without an
// effect, or has an effect without showing:
//  - a line break (LF, VT, FF, CR, NEL, U+2028, U+2029) ends what comes in:
//    the box keeps the first line;
//  - invisible characters are dropped: format characters (general category
//    Cf: zero-width space and joiners, U+FEFF, the soft hyphen, the bidi
//    marks, embeddings, overrides and isolates, and the rest), the other
//    characters Unicode says to draw as nothing (variation selectors,
//    U+034F, the Hangul fillers, U+115F, U+1160, U+3164, U+FFA0, Khmer
//    U+17B4 and U+17B5, the Mongolian selectors) and control characters;
//  - every other space (category Zs: no-break, figure, thin, ideographic
//    and the rest) becomes a blank, U+0020, which is what it shows as;
//  - the minus sign U+2212 and the horizontal dashes (U+2010 to U+2015,
//    U+FE58, U+FE63, U+FF0D) become "-", the small and full-width plus
//    (U+FE62, U+FF0B) "+";
//  - the small and full-width forms of the point and the comma, and the one
//    dot leader U+2024, become "." and ",";
//  - a dot or comma of another kind that a reader could take for the decimal
//    separator is refused, and the edit that brings it does not happen:
//    the middle dots (U+00B7, U+0387, U+2027, U+2219, U+22C5, U+30FB,
//    U+FF65), U+201A, the Arabic comma, decimal and thousands separators
//    (U+060C, U+066B, U+066C) and full stop (U+06D4), and the ideographic
//    comma and full stop (U+3001, U+3002, U+FE51, U+FF61, U+FF64). The
//    locale's own separator is never refused.
// Letters and other visible characters come in as they are: the box shows
// them, and the result stays as it was, as for any text that is not a number.
bool IsLineEnd(char32_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool IsInvisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_Control:
        return true;
    default:
        break;
    }
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFFA0 || (c >= 0xE0100 && c <= 0xE01EF);
}

// The ASCII character `c` reads as, or 0 if it is not one of those.
char16_t ReadAs(char32_t c)
{
    if (c != u' ' && QChar::category(c) == QChar::Separator_Space)
        return u' ';
    switch (c) {
    case 0x2212: // minus sign
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2015: // horizontal bar
    case 0xFE58: // small em dash
    case 0xFE63: // small hyphen-minus
    case 0xFF0D: // full-width hyphen-minus
        return u'-';
    case 0xFE62: // small plus
    case 0xFF0B: // full-width plus
        return u'+';
    case 0x2024: // one dot leader
    case 0xFE52: // small full stop
    case 0xFF0E: // full-width full stop
        return u'.';
    case 0xFE50: // small comma
    case 0xFF0C: // full-width comma
        return u',';
    default:
        return 0;
    }
}

bool LooksLikeASeparator(char32_t c)
{
    switch (c) {
    case 0x00B7:
    case 0x0387:
    case 0x2027:
    case 0x2219:
    case 0x22C5:
    case 0x30FB:
    case 0xFF65:
    case 0x201A:
    case 0x060C:
    case 0x066B:
    case 0x066C:
    case 0x06D4:
    case 0x3001:
    case 0x3002:
    case 0xFE51:
    case 0xFF61:
    case 0xFF64:
        return true;
    default:
        return false;
    }
}

// The text as the box takes it: the first line, without halves of surrogate
// pairs, each character dropped, read as its ASCII look-alike or kept. With
// `refused`, a character that refuses the edit sets it and ends the text;
// without, it is dropped (a program's own setText cannot be refused).
QString Clean(const QString& text, const QString& separator, bool* refused)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        } else if (unit.isSurrogate()) {
            continue;
        }
        if (IsLineEnd(c))
            break;
        const QString original = text.mid(i, units);
        i += units - 1;
        if (original == separator) {
            out.append(original);
        } else if (IsInvisible(c)) {
            continue;
        } else if (const char16_t ascii = ReadAs(c)) {
            out.append(QChar(ascii));
        } else if (LooksLikeASeparator(c)) {
            if (refused) {
                *refused = true;
                return {};
            }
        } else {
            out.append(original);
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
        const QString separator = m_box->locale().decimalPoint();
        // An edit that could not be undone is the program's own setText.
        bool refused = false;
        bool* const refuse = m_box->isUndoAvailable() ? &refused : nullptr;
        tail = Clean(tail, separator, refuse);
        head = Clean(head, separator, refuse);
        if (refused)
            return Invalid;
        head = FirstCharacters(head, qMax(0, maxCharacters - Characters(tail)));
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

QMenu* TempoBox::createEditMenu()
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

void TempoBox::popUpMenu(QMenu* menu, const QPoint& at)
{
    menu->popup(mapToGlobal(at));
    if (!std::exchange(m_menuFromKeyboard, false))
        return;
    for (QAction* action : menu->actions()) {
        if (action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            break;
        }
    }
}

// The request as an event, before the widget's menu policy turns it into a
// signal that carries no reason.
bool TempoBox::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        m_menuFromKeyboard =
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    return QLineEdit::event(event);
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
