// From an input event to the screen, on the offscreen platform, each until
// the window holds its new texts and has repainted: a key typed into the
// tempo box, a step of the slider, a drag of its thumb with the tip moving,
// and a key typed while Reset puts a moved slider back (two recomputes).
//
// Each path has a floor of its own: a bare window with the same kind of
// controls, in the same style and fonts, doing the least any window must
// for that input: showing the key in a text box, moving a slider, resizing
// an eight-line label to its new text, a caption, a tip. The keystroke also
// has the bare label of earlier runs, which has no text box at all.
//
// Input arrives as a user's does: the window active, the tempo box holding
// the focus, keys and the mouse sent to the window (so keys pass through
// shortcut handling as typed ones do). Each iteration times one event of
// the program and one of its floor, back to back and in alternating order,
// so that a shared machine's drift falls on both; the counters give the
// median of those pairs' ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "application.h"
#include "bare_window.h"
#include "controls/tip_slider.h"
#include "floor_controls.h"
#include "ravolt/core.h"

namespace {

using Clock = std::chrono::steady_clock;

// The slider's positions the floors have texts for: the rate 1x, one step
// above it, and one well away from it, which Reset puts back.
constexpr int kAtOne = ravolt::kSliderRateOne;
constexpr int kStepAbove = kAtOne + 1;
constexpr int kAway = kAtOne + 5;

// Runs the posted update requests, which is where widgets repaint.
void Repaint() { QCoreApplication::processEvents(); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What the window shows for these inputs, worked out before any timing.
QString ResultFor(int position, const char* tempo)
{
    return QString::fromStdString(ravolt::ComputeDisplay(position, tempo).result.text);
}
QString CaptionFor(int position)
{
    return QString::fromStdString(ravolt::ComputeDisplay(position, "120").rateCaption);
}
QString TipFor(int position)
{
    return QString::fromStdString(ravolt::ComputeDisplay(position, "120").sliderTipText);
}

// Makes the window the active one and lets it repaint what that changed, so
// that the event timed next starts from a quiet window.
bool Activate(QWidget& window)
{
    window.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&window);
    Repaint();
    return active;
}

QRect ThumbRect(const QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.subControls = QStyle::SC_All;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                          &slider);
}

// One side of a pair: what is done before its event (not timed), the event
// with all it repaints (timed), and what is done after (not timed).
struct Side {
    std::function<void()> prepare;
    std::function<void()> event;
    std::function<void()> finish = [] {};
};

double Timed(Side& side)
{
    side.prepare();
    const auto start = Clock::now();
    side.event();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    side.finish();
    return us;
}

void Paired(benchmark::State& state, Side program, Side floor)
{
    std::vector<double> programUs, floorUs, ratios;
    bool programFirst = true;
    for (auto _ : state) {
        const double first = Timed(programFirst ? program : floor);
        const double second = Timed(programFirst ? floor : program);
        const double p = programFirst ? first : second;
        const double f = programFirst ? second : first;
        programUs.push_back(p);
        floorUs.push_back(f);
        ratios.push_back(p / f);
        programFirst = !programFirst;
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["program_us"] = Median(programUs);
    state.counters["baseline_us"] = Median(floorUs);
}

// The program's window, shown and active, with a tempo typed.
struct Program {
    explicit Program(const QString& tempo)
    {
        form.show();
        ready = QTest::qWaitForWindowExposed(&form) && Activate(form) && form.txt_BPM->hasFocus();
        QTest::keyClicks(form.txt_BPM, tempo);
        Repaint();
    }
    Form1 form;
    bool ready = false;
};

// Types 0 and Backspace in turn to the active window, so the tempo goes
// 12, 120, 12, ...
struct Typist {
    void typeTo(QWidget& window)
    {
        focused = focused && window.isActiveWindow() && window.focusWidget() &&
                  window.focusWidget()->hasFocus() && window.focusWidget()->inherits("QLineEdit");
        QTest::keyClick(window.windowHandle(), add ? Qt::Key_0 : Qt::Key_Backspace);
        Repaint();
        add = !add;
    }
    bool add = true;
    bool focused = true; // at every key: the window active, a text box focused
};

// A floor: a bare window with the controls one input path needs, placed,
// styled and set up as the program's, doing the least any window must for
// that input. A text box shows the typed key, and with a slider away from 1x
// puts it back (Reset); a slider's change updates the rate caption; either
// puts the result for the tempo and rate in the label, resized to its text;
// a tip, when there is one, is shown beside the held thumb and follows it.
// Every text is worked out before any timing.
struct Floor {
    enum Has { TextBox = 1, Slider = 2, Tip = 4 };

    explicit Floor(int has) : has(has)
    {
        for (int v = 0; v < 3; ++v) {
            for (int t = 0; t < 2; ++t)
                results[v][t] = ResultFor(kValues[v], t == 0 ? "120" : "12");
            captions[v] = CaptionFor(kValues[v]);
            tips[v] = TipFor(kValues[v]);
        }
        Place(bare.label, "Label1");
        if (has & TextBox) {
            SetUpTempoBox(edit);
            edit.setText(QStringLiteral("12"));
            QObject::connect(&edit, &QLineEdit::textChanged, &edit, [this] {
                if ((this->has & Slider) && slider.value() != ravolt::kSliderRateOne)
                    slider.setValue(ravolt::kSliderRateOne); // which shows the result too
                else
                    showResult();
            });
        } else if (has & Tip) {
            // Not typed into, but there as the program's is, focused and its
            // text selected: the tip's moves uncover it.
            Place(edit, "txt_BPM");
            edit.setAlignment(Qt::AlignCenter);
            edit.setText(QStringLiteral("120"));
            edit.selectAll();
        } else {
            edit.hide();
        }
        if (has & Slider) {
            SetUpSlider(slider);
            Place(caption, "Label4");
            ShowText(caption, captions[0]);
            QObject::connect(&slider, &QSlider::valueChanged, &slider, [this] {
                ShowText(caption, captions[valueIndex()]);
                showResult();
                if (tip.isVisible())
                    showTip();
            });
        } else {
            slider.hide();
            caption.hide();
        }
        if (has & Tip) {
            tip.setForegroundRole(QPalette::ToolTipText);
            tip.setBackgroundRole(QPalette::ToolTipBase);
            tip.setAutoFillBackground(true);
            tip.hide();
            tip.setMargin(2);
            tip.setFrameStyle(QFrame::Box | QFrame::Plain);
            QObject::connect(&slider, &QSlider::sliderPressed, &tip, [this] { showTip(); });
            QObject::connect(&slider, &QSlider::sliderReleased, &tip, &QLabel::hide);
        }
        showResult();
        bare.window.show();
        ready = QTest::qWaitForWindowExposed(&bare.window) && Activate(bare.window) &&
                (!(has & (TextBox | Tip)) || edit.hasFocus());
    }
    int valueIndex() const
    {
        return slider.value() == kAtOne ? 0 : slider.value() == kStepAbove ? 1 : 2;
    }
    void showResult()
    {
        const bool is12 = (has & TextBox) && edit.text() == QLatin1String("12");
        ShowText(bare.label, results[(has & Slider) ? valueIndex() : 0][is12 ? 1 : 0]);
    }
    void showTip()
    {
        tip.setText(tips[valueIndex()]);
        tip.adjustSize();
        const QRect thumb = ThumbRect(slider);
        const QPoint at = slider.mapTo(&bare.window, QPoint(thumb.center().x(), thumb.top()));
        tip.move(at.x() - tip.width() / 2, at.y() - tip.height() - 2);
        tip.raise();
        tip.show();
    }

    static constexpr int kValues[3] = {kAtOne, kStepAbove, kAway};
    const int has;
    QString results[3][2]; // by slider value, then tempo 120 or 12
    QString captions[3];
    QString tips[3];
    BareWindow bare;
    QLineEdit edit{&bare.window};
    QSlider slider{Qt::Horizontal, &bare.window};
    QLabel caption{&bare.window};
    // Inside the window, as the program's must be: a popup tip is not moved
    // once shown on Wayland. Moving a child repaints what it uncovers, which
    // a popup of its own does not.
    QLabel tip{&bare.window};
    bool ready = false;
};

// A side whose window is made active before each event, after `setUp`
// (untimed too) where there is one.
Side InWindow(QWidget& window, std::function<void()> event, std::function<void()> setUp = {})
{
    return {[&window, setUp] {
                if (setUp) {
                    setUp();
                    Repaint();
                }
                Activate(window);
            },
            std::move(event)};
}

// Marks the benchmark failed when a window did not do what was asked of it.
void Expect(benchmark::State& state, bool done, const char* what)
{
    if (!done)
        state.SkipWithError(what);
}

bool ShowsTempo(const QLabel* label)
{
    return label->text() == ResultFor(kAtOne, "120") || label->text() == ResultFor(kAtOne, "12");
}

bool FollowsSlider(const QLabel* caption)
{
    return caption->text() == CaptionFor(kAtOne) || caption->text() == CaptionFor(kStepAbove);
}

void BM_KeystrokeToScreen(benchmark::State& state)
{
    Program program(QStringLiteral("12"));
    Floor floor(Floor::TextBox);
    Typist programKeys, floorKeys;
    if (program.ready && floor.ready) {
        Paired(state, InWindow(program.form, [&] { programKeys.typeTo(program.form); }),
               InWindow(floor.bare.window, [&] { floorKeys.typeTo(floor.bare.window); }));
    }
    Expect(state, program.ready && floor.ready, "a window did not take the focus");
    Expect(state, programKeys.focused && floorKeys.focused, "a key went to an unfocused box");
    Expect(state, ShowsTempo(program.form.Label1), "the result label does not show the tempo");
    Expect(state, ShowsTempo(&floor.bare.label), "the floor does not show the tempo");
}
BENCHMARK(BM_KeystrokeToScreen);

// The same keystroke against a bare label given the new text: no text box
// to handle the key and repaint.
void BM_KeystrokeVsBareLabel(benchmark::State& state)
{
    Program program(QStringLiteral("12"));
    BareWindow bare;
    Place(bare.label, "Label1");
    bare.window.show();
    const bool ready = program.ready && QTest::qWaitForWindowExposed(&bare.window);
    const QString texts[2] = {ResultFor(kAtOne, "120"), ResultFor(kAtOne, "12")};
    bool first = true;
    Typist keys;
    if (ready) {
        Paired(state, InWindow(program.form, [&] { keys.typeTo(program.form); }),
               InWindow(bare.window, [&] {
                   ShowText(bare.label, texts[first ? 0 : 1]);
                   Repaint();
                   first = !first;
               }));
    }
    Expect(state, ready, "a window did not show");
    Expect(state, keys.focused, "a key went to an unfocused box");
    Expect(state, ShowsTempo(program.form.Label1), "the result label does not show the tempo");
}
BENCHMARK(BM_KeystrokeVsBareLabel);

// Steps the slider up and down in turn, as a click on its track or the wheel
// does.
struct Stepper {
    void step(QSlider& slider)
    {
        slider.triggerAction(up ? QAbstractSlider::SliderSingleStepAdd
                                : QAbstractSlider::SliderSingleStepSub);
        Repaint();
        up = !up;
    }
    bool up = true;
};

void BM_SliderStepToScreen(benchmark::State& state)
{
    Program program(QStringLiteral("120"));
    Floor floor(Floor::Slider);
    Stepper programSteps, floorSteps;
    if (program.ready && floor.ready) {
        Paired(state, InWindow(program.form, [&] { programSteps.step(*program.form.Slider1); }),
               InWindow(floor.bare.window, [&] { floorSteps.step(floor.slider); }));
    }
    Expect(state, program.ready && floor.ready, "a window did not show");
    Expect(state, FollowsSlider(program.form.Label4), "the rate label does not follow");
    Expect(state, FollowsSlider(&floor.caption), "the floor's caption does not follow");
}
BENCHMARK(BM_SliderStepToScreen);

// A drag of the thumb by one step, right then left in turn: each timed event
// is the one mouse move that changes the value, with the press before it and
// the release after it untimed. The distances are found by dragging first.
struct Dragger {
    Dragger(QWidget& window, QSlider& slider) : window(window), slider(slider)
    {
        for (const int from : {kAtOne, kStepAbove}) {
            slider.setValue(from);
            Repaint();
            press();
            const int step = from == kAtOne ? 1 : -1;
            for (int dx = step; dx * step < 40; dx += step) {
                move(dx);
                if (slider.value() != from) {
                    distance[from - kAtOne] = dx;
                    break;
                }
            }
            release();
        }
        slider.setValue(ravolt::kSliderRateOne);
        Repaint();
    }
    QPoint grip() const { return slider.mapTo(&window, ThumbRect(slider).center()); }
    void press()
    {
        at = grip();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        Repaint();
    }
    void move(int dx)
    {
        QTest::mouseMove(window.windowHandle(), at + QPoint(dx, 0));
        Repaint();
    }
    void release()
    {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, grip());
        Repaint();
    }
    Side side()
    {
        return {[this] {
                    Activate(window);
                    press();
                },
                [this] { move(distance[slider.value() == kAtOne ? 0 : 1]); },
                [this] { release(); }};
    }
    bool ready() const { return distance[0] > 0 && distance[1] < 0; }
    QWidget& window;
    QSlider& slider;
    QPoint at;
    int distance[2] = {0, 0};
};

void BM_SliderDragToScreen(benchmark::State& state)
{
    Program program(QStringLiteral("120"));
    Floor floor(Floor::Slider | Floor::Tip);
    Dragger programDrag(program.form, *program.form.Slider1);
    Dragger floorDrag(floor.bare.window, floor.slider);
    const bool ready = program.ready && floor.ready && programDrag.ready() && floorDrag.ready();
    // The tip must be up and following after each timed move; looked at
    // before the release, untimed.
    bool programTip = true, floorTip = true;
    Side p = programDrag.side();
    p.finish = [&, release = p.finish] {
        programTip = programTip && program.form.Slider1->isTipShowing() &&
                     program.form.Slider1->tipText() == TipFor(program.form.Slider1->value());
        release();
    };
    Side f = floorDrag.side();
    f.finish = [&, release = f.finish] {
        floorTip =
            floorTip && floor.tip.isVisible() && floor.tip.text() == TipFor(floor.slider.value());
        release();
    };
    if (ready)
        Paired(state, p, f);
    Expect(state, ready, "a thumb could not be dragged");
    Expect(state, programTip && FollowsSlider(program.form.Label4),
           "the program's tip or caption did not follow the thumb");
    Expect(state, floorTip && FollowsSlider(&floor.caption),
           "the floor's tip or caption did not follow the thumb");
}
BENCHMARK(BM_SliderDragToScreen);

// A keystroke with Reset checked and the slider away from 1x: the program
// recomputes at the slider's rate, puts the slider back to 1x and recomputes
// again. Its floor shows the key, puts its slider back and shows the final
// texts once. Both sliders go away from 1x before each event, untimed.
void BM_KeystrokeResetsSlider(benchmark::State& state)
{
    Program program(QStringLiteral("12"));
    Floor floor(Floor::TextBox | Floor::Slider);
    const bool ready = program.ready && floor.ready && program.form.Check1->isChecked();
    Typist programKeys, floorKeys;
    if (ready) {
        Paired(state,
               InWindow(
                   program.form, [&] { programKeys.typeTo(program.form); },
                   [&] { program.form.Slider1->setValue(kAway); }),
               InWindow(
                   floor.bare.window, [&] { floorKeys.typeTo(floor.bare.window); },
                   [&] { floor.slider.setValue(kAway); }));
    }
    Expect(state, ready, "a window is not ready for typing");
    Expect(state, programKeys.focused && floorKeys.focused, "a key went to an unfocused box");
    Expect(state, ShowsTempo(program.form.Label1) && program.form.Slider1->value() == kAtOne,
           "the program did not reset the slider and show the tempo");
    Expect(state, ShowsTempo(&floor.bare.label) && floor.slider.value() == kAtOne,
           "the floor did not reset the slider and show the tempo");
}
BENCHMARK(BM_KeystrokeResetsSlider);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ravolt::PrepareApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
