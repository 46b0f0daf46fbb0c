// Small helpers shared by the window tests: finding the controls a user sees,
// showing the window the way the program does, the slider's hot spots, and
// the command-line tools that give real input.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "application.h"
#include "controls/tip_slider.h"
#include "form1.h"
#include "ravolt/core.h"

// Like QTEST_MAIN, but the application is prepared as the program prepares
// it, so tests see its style and fonts.
#define RAVOLT_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        ravolt::PrepareApplication(app);                                                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

namespace support {

// The client area the design gives in logical pixels: 4005 by 3825 twips at
// 15 twips to the pixel. Stated here rather than taken from the layout, so a
// wrong conversion there shows.
inline constexpr QSize kClientSize(267, 255);

// Shows the window, waits until it can take input, and checks that the tempo
// box holds the focus, as it does when the program starts. A failure says
// which of the two did not come.
inline bool ShowAndActivate(Form1& form)
{
    constexpr int kWaitMs = 5000;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form, kWaitMs)) {
        qWarning("waited %d ms for the window to become active", kWaitMs);
        return false;
    }
    if (!QTest::qWaitFor([&] { return form.txt_BPM->hasFocus(); }, kWaitMs)) {
        qWarning("waited %d ms for the tempo box to take the focus", kWaitMs);
        return false;
    }
    return true;
}

inline QPoint ThumbCentre(const TipSlider* slider) { return slider->thumbRect().center(); }

// A point on the track right of the thumb: a click there pages up.
inline QPoint TrackRightOfThumb(const TipSlider* slider)
{
    const QRect thumb = slider->thumbRect();
    return {(thumb.right() + slider->width()) / 2, thumb.center().y()};
}

// A point on the track where the thumb's centre would be at `position`.
inline QPoint TrackPointAt(const TipSlider* slider, int position)
{
    const int left = slider->thumbAt(slider->minimum()).center().x();
    const int right = slider->thumbAt(slider->maximum()).center().x();
    const int x = left + (right - left) * (position - slider->minimum()) /
                             (slider->maximum() - slider->minimum());
    return {x, slider->thumbRect().center().y()};
}

// What the core says the result label should read for these inputs.
inline QString CoreResult(int position, const QString& tempo,
                          const QString& separator = QStringLiteral("."))
{
    const auto update =
        ravolt::ComputeDisplay(position, tempo.toStdString(), {separator.toStdString()});
    return QString::fromStdString(update.result.text);
}

// Types `text` one key event a character, as a keyboard or an input method
// sends it, a character outside the basic plane as one: QTest's key clicks
// take ASCII alone.
inline void TypeCharacters(QWidget* widget, const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Runs a tool to its end, for at most 5 s (each of these tools takes a
// fraction of a second): true if it exited with status 0. Its standard
// output goes to `out` when one is given.
inline bool RunTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr)
{
    constexpr int kWaitMs = 5000;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kWaitMs)) {
        if (process.error() == QProcess::Timedout)
            qWarning("waited %d ms for %s %s to end", kWaitMs, qPrintable(program),
                     qPrintable(arguments.join(u' ')));
        else
            qWarning("%s could not be run", qPrintable(program));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

// Real input through the X server (xdotool, by the XTEST extension).
inline bool Xdotool(const QStringList& arguments)
{
    return RunTool(QStringLiteral("xdotool"), arguments);
}

inline constexpr char kResultFor120[] =
    "Ravolt:\n4th notes: 2\n8th notes: 4\n12th notes: 6\n"
    "16th notes: 8\n24th notes: 12\n32th notes: 16\n64th notes: 32";

} // namespace support
