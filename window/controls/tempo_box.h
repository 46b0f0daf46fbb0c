// The tempo box: a single-line edit that
//  - holds at most a number of characters, counted as code points, so a
//    character outside the basic plane is never cut in half;
//  - keeps only the first line of whatever comes in (typed, pasted, dropped,
//    middle-click pasted, committed by an input method), and holds only what
//    the result is computed from as it shows: invisible characters dropped,
//    other spaces, dashes and forms of the point and comma read as their
//    ASCII look-alikes, other dots and commas refused (tempo_box.cpp);
//  - leaves the whole text selected when a left press brings it the focus:
//    that press, a drag from it and the double click it may begin do not
//    place the caret. A press while the box already has the focus does;
//  - PageKey() for Page Up and Page Down, which a single line has no use for;
//  - its context menu from Shift+F10 too, as from the Menu key; popUpMenu()
//    highlights the first entry of a menu either opened;
//  - the locale's separator from the keypad's decimal key, where that
//    separator is not ASCII;
//  - asks the clipboard's owner once for a paste, and never for a menu.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class QMenu;

class TempoBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit TempoBox(QWidget* parent = nullptr);

    int maxCharacters() const;
    void setMaxCharacters(int count);

    // A menu of the line edit's standard edit entries, Paste offered whatever
    // the clipboard holds: the line edit's own menu asks the clipboard whether
    // it holds text, and an owner that does not answer holds the window for
    // 15 s.
    QMenu* createEditMenu();

    // Pops `menu` up at `at`, in the box's coordinates, as the context menu
    // just asked for. Asked for from the keyboard, its first entry that can
    // be taken is highlighted, as a menu bar's menu does: a screen reader
    // never mentions a menu with nothing highlighted.
    void popUpMenu(QMenu* menu, const QPoint& at);

  signals:
    void PageKey(bool up);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool holdsText(QClipboard::Mode mode) const;
    bool isArrival(const QMouseEvent* event);
    bool holdArrival(QMouseEvent* event);

    class Filter;
    Filter* m_filter;
    bool m_menuFromKeyboard = false; // the context menu on its way, asked for by a key
    bool m_focusedByPress = false;   // the focus came with the press now on its way
    bool m_arrival = false;          // the last press brought the focus
    bool m_holding = false;          // the gesture that brought the focus goes on
    quint64 m_arrivalTime = 0;
    QPoint m_arrivalAt;
};
