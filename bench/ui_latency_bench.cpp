// From an input event to the screen, on the offscreen platform: a key typed
// into the tempo box and a step of the slider, each until the result label
// holds its new text and the window has repainted. The baseline is the least
// such an update can cost: a bare label given an eight-line text of the same
// kind and repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "startup.h"
#include "tip_slider.h"

namespace {

// Runs the posted update requests, which is where widgets repaint.
void Repaint() { QCoreApplication::processEvents(); }

const QString kFor120 =
    QStringLiteral("Ravolt:\n4th notes: 2\n8th notes: 4\n12th notes: 6\n16th notes: 8\n"
                   "24th notes: 12\n32th notes: 16\n64th notes: 32");
const QString kFor12 = QStringLiteral("Ravolt:\n4th notes: 0.2\n8th notes: 0.4\n12th notes: 0.6\n"
                                      "16th notes: 0.8\n24th notes: 1.2\n32th notes: 1.6\n"
                                      "64th notes: 3.2");

void BM_KeystrokeToScreen(benchmark::State& state)
{
    Form1 form;
    form.show();
    QTest::keyClicks(form.txt_BPM, QStringLiteral("12"));
    Repaint();
    bool add = true;
    for (auto _ : state) {
        if (add)
            QTest::keyClick(form.txt_BPM, Qt::Key_0);
        else
            QTest::keyClick(form.txt_BPM, Qt::Key_Backspace);
        Repaint();
        add = !add;
    }
    if (form.Label1->text() != kFor120 && form.Label1->text() != kFor12)
        state.SkipWithError("the result label does not show the tempo");
}
BENCHMARK(BM_KeystrokeToScreen);

void BM_SliderStepToScreen(benchmark::State& state)
{
    Form1 form;
    form.show();
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    Repaint();
    bool up = true;
    for (auto _ : state) {
        form.Slider1->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd
                                       : QAbstractSlider::SliderSingleStepSub);
        Repaint();
        up = !up;
    }
    if (form.Label4->text() != QStringLiteral("Rate: 1x") &&
        form.Label4->text() != QStringLiteral("Rate: 1.1x"))
        state.SkipWithError("the rate label does not follow the slider");
}
BENCHMARK(BM_SliderStepToScreen);

void BM_BareLabelUpdate(benchmark::State& state)
{
    QWidget window;
    window.setFixedSize(267, 255);
    QLabel label(&window);
    label.move(16, 128);
    window.show();
    Repaint();
    bool first = true;
    for (auto _ : state) {
        label.setText(first ? kFor120 : kFor12);
        label.adjustSize();
        Repaint();
        first = !first;
    }
}
BENCHMARK(BM_BareLabelUpdate);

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
