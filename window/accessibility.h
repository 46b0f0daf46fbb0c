// What assistive technology finds in the window beyond Qt's own interfaces:
//  - the window is a frame, named by its title;
//  - the slider's value is the rate (1.5 at position 15, from 0.1 to 2 in
//    steps of 0.1), and setting it moves the slider as a program write does;
//  - the result label has a text interface, so it can be read line by line;
//  - a hidden notification speaks what a change did, since the focus never
//    leaves the tempo box and readers ignore changes of a label's name; it
//    also says what a toggle of Reset did, which a reader hears from the
//    check box itself only if it gets there before the focus is back in the
//    box (Orca 48 does not), that a Page key met the end of the range, that
//    the result was copied, and where the focus is after a Tab that a
//    reader would otherwise pass over in silence. While the tempo is not a
//    number and the result is kept, it says so, and what the result is for.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ravolt/core.h"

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
// A tempo that is not a number, with the result kept, is said to be so,
// with the tempo and rate the result was computed at; the words come from
// the recompute's outcome, and the format is the one the window reads
// numbers with.
void AnnounceChanges(Form1& form, const ravolt::NumberFormat& format);

// The object a screen reader hears the announcements from: role
// notification, its name the last announcement. It never appears on
// screen. Each announcement is an announcement event where Qt has them
// (6.8), which a reader speaks as it is; before, the notification is
// reported as being shown, and the reader reads its name when it gets to
// the event.
class Announcer : public QWidget {
  public:
    Announcer(Form1& form, const ravolt::NumberFormat& format);

    QString message() const { return m_message; }
    // A change is waiting for the window to be still.
    bool isWaiting() const { return m_quiet.isActive(); }
    // How soon what is waiting will be said, if nothing changes before.
    int dueInMs() const { return m_quiet.remainingTime(); }
    // The rate and the result as the window shows them now, in the words of
    // the announcements.
    QString stateNow() const;

    // How long the window stays unchanged before its state is announced.
    static constexpr int kQuietMs = 250;
    // As long, for a tempo that is not a number yet but may be one with the
    // next key ("1e" on the way to "1e3"): a user who types at an ordinary
    // pace would hear it called no number between two keys.
    static constexpr int kHesitationMs = 1200;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onRecomputed(ravolt::ResultKind outcome);
    void onChanged();
    void onRateHeld();
    void onResultCopied();
    void announce();
    bool isKept() const; // the box holds text that is no number
    QString keptFor() const;

    Form1& m_form;
    // The form's tempo box, for the event filter: events reach the filter
    // while the form is being taken down, when its members are not to be
    // read any more.
    const QObject* const m_box;
    ravolt::NumberFormat m_format;
    bool m_reset; // what was last announced, or shown at start
    QString m_rate;
    QString m_result;
    QString m_tempo;
    bool m_keptSaid = false; // the last announced tempo was not a number
    QString m_message;
    // The tempo and the tip text of the recompute that wrote the result
    // shown; empty while none is.
    QString m_resultTempo;
    QString m_resultRate;
    bool m_lastKept = false; // the last recompute kept the result
    bool m_rateHeld = false; // a Page key met the end of the range
    bool m_copied = false;
    bool m_focusKept = false; // a Tab left the focus and the selection as they were
    QTimer m_quiet;
};

} // namespace ravolt::accessibility
