#include <QApplication>

#include "startup.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ravolt::PrepareApplication(app);
    const auto window = ravolt::ShowMainWindow();
    return app.exec();
}
