#include "startup.h"

#include <QApplication>
#include <QStyleFactory>

namespace ravolt {

void PrepareApplication(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

std::unique_ptr<Form1> ShowMainWindow()
{
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

} // namespace ravolt
