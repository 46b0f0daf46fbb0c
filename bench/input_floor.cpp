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
#include <QStyleFactory>

#include <cstdio>
#include <cstring>

#include "application.h"
#include "bare_window.h"
#include "design_table.h"
#include "ravolt/core.h"

namespace {

using namespace ravolt::layout;

void Place(QWidget& w, const char* name)
{
    const Element& e = Named(name);
    w.setGeometry(Px(e.at.x), Px(e.at.y), Px(e.size.x), Px(e.size.y));
    if (e.font != Font::Own)
        w.setFont(FontFor(e.font));
}

void SetText(QLabel& label, const std::string& text)
{
    label.setText(QString::fromStdString(text));
    label.adjustSize();
}

struct Floor {
    Floor()
    {
        Place(bare.label, "Label1");
        Place(edit, "txt_BPM");
        edit.setAlignment(Qt::AlignCenter);
        edit.setMaxLength(6);
        Place(slider, "Slider1");
        slider.setRange(ravolt::kSliderMinimum, ravolt::kSliderMaximum);
        slider.setValue(ravolt::kSliderRateOne);
        slider.setPageStep(5);
        slider.setTickPosition(QSlider::TicksBelow);
        slider.setTickInterval(1);
        slider.setFocusPolicy(Qt::NoFocus); // as the program's, which hands it back
        Place(caption, "Label4");
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [this] { show(); });
        QObject::connect(&slider, &QSlider::valueChanged, &slider, [this] { show(); });
        show();
    }
    void show()
    {
        const QByteArray tempo = edit.text().toUtf8();
        const auto update = ravolt::ComputeDisplay(slider.value(), tempo.constData());
        SetText(caption, update.rateCaption);
        if (update.result.kind != ravolt::ResultKind::Keep)
            SetText(bare.label, update.result.text);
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
    if (stock)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    else
        ravolt::PrepareApplication(app);
    Floor floor;
    floor.bare.window.show();
    return app.exec();
}
