#include <QApplication>

#include "application.h"
#include "launch.h"
#include "own_title_bar.h"

int main(int, char* argv[])
{
    ravolt::Launch launch(argv[0]);
    QApplication app(launch.argc, launch.argv);
    if (!launch.canDraw())
        return 1;
    ravolt::PrepareApplication(app);
    ravolt::UseOwnTitleBar();
    const auto window = ravolt::ShowMainWindow();
    launch.shown(*window);
    launch.started();
    return app.exec();
}
