// The hidden notification that speaks what a change in the window did (see
// interfaces.h for what else assistive technology finds).
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ravolt/core.h"

class QCheckBox;
class QLabel;
class TempoBox;
class TipSlider;

namespace ravolt::accessibility {

// What the announcer reads: the window's tempo box, Reset box, rate slider,
// rate caption and result label. They outlive the announcer, a child of
// the window that holds them.
struct AnnouncedControls {
    TempoBox* tempo;
    QCheckBox* reset;
    TipSlider* rate;
    QLabel* rateCaption;
    QLabel* result;
};

// Announces, once the window has been still for a moment after a change, a
// new state of Reset, a new rate, the first rows of a new result or that the
// result was cleared; an edit that leaves them as they were says nothing.
// A tempo that is not a number, with the result kept, is said to be so,
// with the tempo and rate the result was computed at; the words come from
// the recompute's outcome (recomputed(), which the window calls after each
// recompute), and the format is the one the window reads numbers with.
//
// The object a screen reader hears the announcements from: role
// notification, its name the last announcement. It never appears on
// screen. Each announcement is an announcement event where Qt has them
// (6.8), which a reader speaks as it is; before, the notification is
// reported as being shown, and the reader reads its name when it gets to
// the event.
class Announcer : public QWidget {
  public:
    // A hidden child of window.
    Announcer(QWidget& window, const AnnouncedControls& controls,
              const ravolt::NumberFormat& format);

    // What the window tells of its work: a recompute and what it did to the
    // result, a Page key that left the rate at an end of its range, the
    // result gone to the clipboard.
    void recomputed(ravolt::ResultKind outcome);
    void rateHeld();
    void resultCopied();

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
    void onChanged();
    void announce();
    bool isKept() const; // the box holds text that is no number
    QString keptFor() const;

    // Pointers of the announcer's own: events reach the event filter while
    // the window is being taken down, when the window's members are not to
    // be read any more.
    const AnnouncedControls m_controls;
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
