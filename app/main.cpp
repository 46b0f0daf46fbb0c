#include <QApplication>

#include "application.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ravolt::PrepareApplication(app);
    const auto window = ravolt::ShowMainWindow();
    return app.exec();
}
