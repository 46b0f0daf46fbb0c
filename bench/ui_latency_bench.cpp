// From an input event to the screen, on the offscreen platform: a key typed
// into the tempo box and a step of the slider, each until the result label
// holds its new text and the window has repainted. The baseline is the least
// such an update can cost: a bare label given an eight-line text of the same
// kind and repainted.
//
// Each iteration times one event of the program and one of the baseline,
// back to back and in alternating order, so that a shared machine's drift
// falls on both; the counters give the median of those pairs' ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <vector>

#include "application.h"
#include "layout.h"
#include "tip_slider.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the posted update requests, which is where widgets repaint.
void Repaint() { QCoreApplication::processEvents(); }

const QString kFor120 =
    QStringLiteral("Ravolt:\n4th notes: 2\n8th notes: 4\n12th notes: 6\n16th notes: 8\n"
                   "24th notes: 12\n32th notes: 16\n64th notes: 32");
const QString kFor12 = QStringLiteral("Ravolt:\n4th notes: 0.2\n8th notes: 0.4\n12th notes: 0.6\n"
                                      "16th notes: 0.8\n24th notes: 1.2\n32th notes: 1.6\n"
                                      "64th notes: 3.2");

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The bare window of the baseline: one label, updated in turn with two texts.
struct BareLabel {
    BareLabel()
    {
        window.setFixedSize(ravolt::layout::kClientWidthPx, ravolt::layout::kClientHeightPx);
        label.move(16, 128);
        window.show();
        Repaint();
    }
    void update()
    {
        label.setText(first ? kFor120 : kFor12);
        label.adjustSize();
        Repaint();
        first = !first;
    }
    QWidget window;
    QLabel label{&window};
    bool first = true;
};

template <class Event> void AgainstBareLabel(benchmark::State& state, Event event)
{
    BareLabel bare;
    std::vector<double> program, baseline, ratios;
    bool programFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        programFirst ? event() : bare.update();
        const auto t1 = Clock::now();
        programFirst ? bare.update() : event();
        const auto t2 = Clock::now();
        const double first = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double second = std::chrono::duration<double, std::micro>(t2 - t1).count();
        const double p = programFirst ? first : second;
        const double b = programFirst ? second : first;
        program.push_back(p);
        baseline.push_back(b);
        ratios.push_back(p / b);
        programFirst = !programFirst;
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["program_us"] = Median(program);
    state.counters["baseline_us"] = Median(baseline);
}

// The window shown, with a tempo typed and on the screen.
void ShowWithTempo(Form1& form, const QString& tempo)
{
    form.show();
    QTest::keyClicks(form.txt_BPM, tempo);
    Repaint();
}

void BM_KeystrokeToScreen(benchmark::State& state)
{
    Form1 form;
    ShowWithTempo(form, QStringLiteral("12"));
    bool add = true;
    AgainstBareLabel(state, [&] {
        QTest::keyClick(form.txt_BPM, add ? Qt::Key_0 : Qt::Key_Backspace);
        Repaint();
        add = !add;
    });
    if (form.Label1->text() != kFor120 && form.Label1->text() != kFor12)
        state.SkipWithError("the result label does not show the tempo");
}
BENCHMARK(BM_KeystrokeToScreen);

void BM_SliderStepToScreen(benchmark::State& state)
{
    Form1 form;
    ShowWithTempo(form, QStringLiteral("120"));
    bool up = true;
    AgainstBareLabel(state, [&] {
        form.Slider1->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd
                                       : QAbstractSlider::SliderSingleStepSub);
        Repaint();
        up = !up;
    });
    if (form.Label4->text() != QStringLiteral("Rate: 1x") &&
        form.Label4->text() != QStringLiteral("Rate: 1.1x"))
        state.SkipWithError("the rate label does not follow the slider");
}
BENCHMARK(BM_SliderStepToScreen);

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
