// The least Qt needs for a window of the program's size with one label: the
// baseline of start-up, memory and mapping, and what the input floors build on.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "design_table.h"

struct BareWindow {
    BareWindow()
    {
        window.setFixedSize(ravolt::layout::kClientWidthPx, ravolt::layout::kClientHeightPx);
    }
    QWidget window;
    QLabel label{QStringLiteral("Ravolt"), &window};
};
