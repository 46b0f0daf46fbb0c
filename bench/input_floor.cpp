// The floors of real input on an X server: a bare window with the program's
// controls in their places and fonts, doing the least a window must when a
// key comes to its text box or the wheel turns over its slider: the new
// texts in the result label, resized to them, and in the rate caption.
// Runs until it is killed.
//
//   input_floor styled   in the program's style: its palette, its Fusion
//                        with the plain tempo-box frame, its default font
//   input_floor stock    in stock Qt: Fusion as Qt ships it, Qt's palette
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cstdio>
#include <cstring>

#include "bare_window.h"
#include "floor_controls.h"
#include "ravolt/core.h"

namespace {

struct Floor {
    Floor()
    {
        Place(bare.label, "Label1");
        SetUpTempoBox(edit);
        SetUpSlider(slider);
        Place(caption, "Label4");
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [this] { show(); });
        QObject::connect(&slider, &QSlider::valueChanged, &slider, [this] { show(); });
        show();
    }
    void show()
    {
        const QByteArray tempo = edit.text().toUtf8();
        const auto update = ravolt::ComputeDisplay(slider.value(), tempo.constData());
        ShowText(caption, QString::fromStdString(update.rateCaption));
        if (update.result.kind != ravolt::ResultKind::Keep)
            ShowText(bare.label, QString::fromStdString(update.result.text));
    }
    BareWindow bare;
    QLineEdit edit{&bare.window};
    QSlider slider{Qt::Horizontal, &bare.window};
    QLabel caption{&bare.window};
};

} // namespace

int main(int argc, char* argv[])
{
    const bool stock = argc == 2 && std::strcmp(argv[1], "stock") == 0;
    if (argc != 2 || (!stock && std::strcmp(argv[1], "styled") != 0)) {
        std::fprintf(stderr, "usage: %s styled|stock\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    StyleFloor(app, stock);
    Floor floor;
    floor.bare.window.show();
    return app.exec();
}
