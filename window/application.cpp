#include "application.h"

#include <QSize>

#include "accessibility_factory.h"
#include "design_table.h"
#include "platform/wayland_plugins.h"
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

std::unique_ptr<Form1> ShowMainWindow()
{
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

Startup::Startup(char* name) : m_launch(name), m_app(m_launch.argc, m_launch.argv)
{
    m_launch.refuseUndrawable(QSize(layout::kClientWidthPx, layout::kClientHeightPx));
    PrepareApplication(m_app);
    ChooseWaylandPlugins();
    m_window = ShowMainWindow();
    m_launch.shown(*m_window);
    m_launch.started();
}

} // namespace ravolt
