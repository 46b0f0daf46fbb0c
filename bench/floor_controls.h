// The floors' controls, placed, fonted and set up as the program's are, so
// that a floor and the program differ only in what they do with an input.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QStyleFactory>
#include <QWidget>

#include "application.h"
#include "design_table.h"
#include "ravolt/core.h"

// At the place, size and font of the design's element of that name.
inline void Place(QWidget& w, const char* name)
{
    using namespace ravolt::layout;
    const Element& e = Named(name);
    w.setGeometry(Px(e.at.x), Px(e.at.y), Px(e.size.x), Px(e.size.y));
    if (e.font != Font::Own)
        w.setFont(FontFor(e.font));
}

// A new text, with the label resized to it, as the program's labels are.
inline void ShowText(QLabel& label, const QString& text)
{
    label.setText(text);
    label.adjustSize();
}

// A text box to type the tempo into, as the program's tempo box takes it.
inline void SetUpTempoBox(QLineEdit& edit)
{
    Place(edit, "txt_BPM");
    edit.setAlignment(Qt::AlignCenter);
    edit.setMaxLength(6);
}

inline void SetUpSlider(QSlider& slider)
{
    Place(slider, "Slider1");
    slider.setRange(ravolt::kSliderMinimum, ravolt::kSliderMaximum);
    slider.setValue(ravolt::kSliderRateOne);
    slider.setPageStep(5);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setTickInterval(1);
    // The program's slider hands the focus back, so it never draws one.
    slider.setFocusPolicy(Qt::NoFocus);
}

// A styled floor has the program's style, palette and default font; a stock
// floor has Fusion as Qt ships it.
inline void StyleFloor(QApplication& app, bool stock)
{
    if (stock)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    else
        ravolt::PrepareApplication(app);
}
