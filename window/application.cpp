#include "application.h"

#include <QApplication>

#include "accessibility_factory.h"
#include "design_table.h"
#include "style/fixed_style.h"

namespace ravolt {

void PrepareApplication(QApplication& app)
{
    style::UseFixedStyle(app);
    // Widgets lay out text as they are made, before the window gives them
    // its font; with the window's font as everyone's default, the toolkit's
    // own default face is never loaded only to be replaced.
    QApplication::setFont(layout::FontFor(layout::Font::Default));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RAVOLT_APP_ID));
    InstallAccessibilityFactory();
}

QSize MainWindowSize() { return QSize(layout::kClientWidthPx, layout::kClientHeightPx); }

std::unique_ptr<Form1> ShowMainWindow()
{
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

} // namespace ravolt
