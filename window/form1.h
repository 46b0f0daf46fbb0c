// The one window.
//
// Input flows one way. Every edit of txt_BPM (typed, deleted, pasted, cut)
// and every move of Slider1 calls Ravolt(), which reads the two controls,
// hands the slider position and the tempo text to ravolt::ComputeDisplay, and
// writes what comes back: the tip text to Slider1, the rate caption to Label4
// and the result to Label1 (emptied, replaced, or left as it was). The
// controls are the only state; nothing is cached between recomputes.
//
// With Check1 ("Reset") checked, an edit of the tempo then puts the slider
// back to 10, whose own change runs Ravolt() once more, nested, at rate 1.
//
// Keyboard focus lives in txt_BPM: the slider and the check box hand it back.
// A right click on Label1 offers to copy the result, without taking focus;
// so does the tempo box's own context menu, and Page Up and Page Down in the
// box step the slider, so that everything works from the keyboard.
// Shape1, Line1 and Line2 are drawn by the window itself, beneath the labels.
// The design's names are mapped to what they are where the controls are
// declared, below.
#pragma once

#include <QWidget>

#include "controls/tempo_box.h"
#include "ravolt/core.h"

class QCheckBox;
class QLabel;
class QMenu;
class TipSlider;

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

    // The design's names, which stay: each control's class, and what the
    // user sees. Code outside the window names the controls by what they
    // are (the announcer's tempo, reset, rate, rateCaption and result).
    TempoBox* txt_BPM = nullptr;  // TempoBox: the tempo box, where the BPM is typed
    QCheckBox* Check1 = nullptr;  // ResetBox: the check box "Reset"
    TipSlider* Slider1 = nullptr; // TipSlider: the rate slider, its rate in a tip
    QLabel* Label1 = nullptr;     // ResultLabel: the result, a row for each note
    QLabel* Label2 = nullptr;     // "BPM:", the tempo box's caption
    QLabel* Label3 = nullptr;     // "Ravolt", the heading on the band
    QLabel* Label4 = nullptr;     // "Rate: 1x", the rate slider's caption
    QLabel* Label5 = nullptr;     // "Ravolt team", at the foot
    // Shape1 (the band behind the heading) and Line1 and Line2 (the rules
    // above and below the result) are no widgets: paintEvent draws them.
    // Ravolt() is the recompute; each handler is named for its control and
    // event (txt_BPM_Change).

    void Ravolt();

  signals:
    // After every recompute, for whoever watches the window work, with what
    // it did to the result.
    void recomputed(ravolt::ResultKind result);
    // A Page key in the tempo box left the rate where it was, at an end of
    // its range.
    void rateHeld();
    // The result went to the clipboard.
    void resultCopied();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void createControls();
    void placeControls();
    void connectControls();
    void announceChanges();

    void Form1_Load();
    void txt_BPM_Change();
    void txt_BPM_GotFocus();
    void Check1_Click();
    void Slider1_Scroll();
    void Slider1_Change();
    void Slider1_GotFocus();
    void Label1_ContextMenu(const QPoint& at);
    void highlightCopy();
    void txt_BPM_ContextMenu(const QPoint& at);
    void txt_BPM_PageKey(bool up);
    void copyResult();

    class CaptionSizing;
    int m_captionWrites = 0; // handlers under way that write captions

    ravolt::NumberFormat m_format;
    QMenu* m_resultMenu = nullptr; // made on the first right click
    QAction* m_copyResult = nullptr;
    QMenu* m_tempoMenu = nullptr;      // the last one opened
    bool m_highlightOnRelease = false; // the result's menu, opened by a held button
};
