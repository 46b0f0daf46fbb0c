// What assistive technology finds in the window beyond Qt's own interfaces:
//  - the window is a frame, named by its title;
//  - the slider's value is the rate (1.5 at position 15, from 0.1 to 2 in
//    steps of 0.1), and setting it moves the slider as a program write does;
//  - the result label has a text interface, so it can be read line by line;
//  - a hidden notification speaks what a change did, since the focus never
//    leaves the tempo box and readers ignore changes of a label's name; it
//    also says what a toggle of Reset did, which a reader hears from the
//    check box itself only if it gets there before the focus is back in the
//    box (Orca 48 does not), that a Page key met the end of the range, and
//    that the result was copied.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class Form1;

namespace ravolt::accessibility {

// Once per application, before any window exists.
void InstallFactory();

// The focus is back in widget from a popup (a menu), which Qt does not
// report: a reader would otherwise go on presenting the window, and say
// nothing of where the focus is.
void ReportFocusBack(QWidget& widget);

// Announces, once the window has been still for a moment after a change, a
// new state of Reset, a new rate, the first rows of a new result or that the
// result was cleared; an edit that leaves them as they were says nothing.
void AnnounceChanges(Form1& form);

// The object a screen reader hears the announcements from: role
// notification, its name the last announcement. It never appears on
// screen. Each announcement is an announcement event where Qt has them
// (6.8), which a reader speaks as it is; before, the notification is
// reported as being shown, and the reader reads its name when it gets to
// the event.
class Announcer : public QWidget {
  public:
    explicit Announcer(Form1& form);

    QString message() const { return m_message; }
    // A change is waiting for the window to be still.
    bool isWaiting() const { return m_quiet.isActive(); }

    // How long the window stays unchanged before its state is announced.
    static constexpr int kQuietMs = 250;

  private:
    void onChanged();
    void onRateHeld();
    void onResultCopied();
    void announce();

    Form1& m_form;
    bool m_reset; // what was last announced, or shown at start
    QString m_rate;
    QString m_result;
    QString m_message;
    bool m_rateHeld = false; // a Page key met the end of the range
    bool m_copied = false;
    QTimer m_quiet;
};

} // namespace ravolt::accessibility
