// The baseline for the time to map a window: the least Qt needs for a
// window of the program's size with one label, running until it is killed.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(267, 255);
    QLabel label(QStringLiteral("Ravolt"), &window);
    window.show();
    return app.exec();
}
