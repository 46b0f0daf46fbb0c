#include <QApplication>

#include "application.h"
#include "platform/launch.h"
#include "platform/wayland_plugins.h"

int main(int, char* argv[])
{
    ravolt::Launch launch(argv[0]);
    QApplication app(launch.argc, launch.argv);
    launch.refuseUndrawable(ravolt::MainWindowSize());
    ravolt::PrepareApplication(app);
    ravolt::ChooseWaylandPlugins();
    const auto window = ravolt::ShowMainWindow();
    launch.shown(*window);
    launch.started();
    return app.exec();
}
