// Keystrokes for callgrind to count: a number of keys typed into a window's
// text box, each until the window has repainted, with callgrind counting
// only while they are typed. Instruction counts repeat to the instruction,
// where times on a shared machine swing by a tenth.
//
//   valgrind --tool=callgrind --instr-atstart=no instruction_probe <window> <keys>
//
// <window> is one of:
//   program  the program's window, prepared as the program prepares it;
//   styled   a bare window with a text box and the eight-line label resized
//            to its text on every change, in the program's style and fonts;
//   stock    the same bare window in stock Qt: Fusion, Qt's palette, no
//            program style; only the fonts are the design's.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "application.h"
#include "bare_window.h"
#include "floor_controls.h"
#include "ravolt/core.h"

namespace {

QString ResultFor(const char* tempo)
{
    return QString::fromStdString(ravolt::ComputeDisplay(10, tempo).result.text);
}

// The least a window does for a keystroke: the text box shows the key, and
// the label takes the new result and is resized to it.
struct Floor {
    Floor()
    {
        SetUpTempoBox(edit);
        Place(bare.label, "Label1");
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [this](const QString& text) {
            ShowText(bare.label, text == QLatin1String("120") ? results[0] : results[1]);
        });
    }
    const QString results[2] = {ResultFor("120"), ResultFor("12")};
    BareWindow bare;
    QLineEdit edit{&bare.window};
};

} // namespace

int main(int argc, char* argv[])
{
    const bool program = argc == 3 && std::strcmp(argv[1], "program") == 0;
    const bool stock = argc == 3 && std::strcmp(argv[1], "stock") == 0;
    if (argc != 3 || (!program && !stock && std::strcmp(argv[1], "styled") != 0)) {
        std::fprintf(stderr, "usage: %s program|styled|stock <keys>\n", argv[0]);
        return 2;
    }
    const int keys = std::atoi(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StyleFloor(app, stock);

    std::unique_ptr<Form1> form;
    std::unique_ptr<Floor> floor;
    QWidget* window = nullptr;
    QLabel* result = nullptr;
    if (program) {
        form = std::make_unique<Form1>();
        window = form.get();
        result = form->Label1;
    } else {
        floor = std::make_unique<Floor>();
        window = &floor->bare.window;
        result = &floor->bare.label;
    }
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window) || !window->focusWidget()) {
        std::fprintf(stderr, "instruction_probe: the window did not take the focus\n");
        return 1;
    }
    QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
    QCoreApplication::processEvents();

    // The tempo goes 120, 12, 120, ...: a new result on every key.
    const auto type = [window](int i) {
        QTest::keyClick(window->windowHandle(), i % 2 ? Qt::Key_Backspace : Qt::Key_0);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 4; ++i)
        type(i); // every cache warm, as after a user's first keys
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < keys; ++i)
        type(i);
    CALLGRIND_STOP_INSTRUMENTATION;

    if (result->text() != ResultFor(keys % 2 ? "120" : "12")) {
        std::fprintf(stderr, "instruction_probe: the label does not show the tempo\n");
        return 1;
    }
    return 0;
}
