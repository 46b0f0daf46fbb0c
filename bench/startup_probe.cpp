// Starts a window and exits once its first frame has been painted. Built
// twice: with the program's start-up, the very one its main runs, and as a
// bare window, the baseline.
#include <QApplication>
#include <QTimer>

#include <cstdlib>

#ifdef RAVOLT_BARE_WINDOW
#include "bare_window.h"
#else
#include "application.h"
#endif

namespace {

// Quits on the turn of the event loop after the first paint, by which time
// the frame has gone to the window system.
class QuitAfterFirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
#ifdef RAVOLT_BARE_WINDOW
    QApplication app(argc, argv);
    BareWindow bare;
    bare.window.show();
    QWidget& window = bare.window;
#else
    Q_UNUSED(argc);
    const ravolt::Startup startup(argv[0]);
    QWidget& window = startup.window();
#endif
    // Shown already, and yet not painted: painting waits for the event loop.
    QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    const int status = QApplication::exec();
    // Start-up ends at the first frame, so the process ends there too, without
    // tearing the window and Qt down: once in some hundreds of runs Qt's
    // Wayland plugin (6.4, 6.8) waits for ever in that teardown.
    std::_Exit(status);
}
