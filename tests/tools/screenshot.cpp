// Shows the window with the program's style and font (not through the whole
// start-up, which takes no arguments), types a tempo into it, and saves what
// the screen shows of the window to the given file.
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include "application.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tempo> <out.png>\n", argv[0]);
        return 2;
    }
    ravolt::PrepareApplication(app);
    const auto window = ravolt::ShowMainWindow();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QTest::keyClicks(window->txt_BPM, QString::fromLocal8Bit(argv[1]));
    QApplication::processEvents();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    return shot.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
