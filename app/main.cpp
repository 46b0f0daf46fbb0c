#include <QApplication>

#include "application.h"

int main(int, char* argv[])
{
    const ravolt::Startup startup(argv[0]);
    return QApplication::exec();
}
