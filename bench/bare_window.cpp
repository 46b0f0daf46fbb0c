// The baseline for the time to map a window: a bare window, running until it
// is killed.
#include <QApplication>

#include "bare_window.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow bare;
    bare.window.show();
    return app.exec();
}
