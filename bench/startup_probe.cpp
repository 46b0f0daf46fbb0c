// Starts a window and exits once its first frame has been painted. Built
// twice: as the program starts (the shared start-up code), and as a bare
// window, the baseline.
#include <QApplication>
#include <QTimer>

#include <cstdlib>

#ifdef RAVOLT_BARE_WINDOW
#include "bare_window.h"
#else
#include "application.h"
#include "platform/launch.h"
#include "platform/wayland_plugins.h"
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
#else
    // As the program hands itself to Qt, whatever that does on each
    // window system.
    ravolt::Launch launch(argv[0]);
    QApplication app(launch.argc, launch.argv);
    launch.started();
    Q_UNUSED(argc);
#endif
    QuitAfterFirstPaint quit;
#ifdef RAVOLT_BARE_WINDOW
    BareWindow bare;
    bare.window.installEventFilter(&quit);
    bare.window.show();
#else
    ravolt::PrepareApplication(app);
    // On Wayland its own title bar, and on Qt 6.4 the buffers that go with
    // it, whose graphics stack is most of the start-up there.
    ravolt::ChooseWaylandPlugins();
    // As the program does it; the filter goes on before the first paint
    // can happen, since painting waits for the event loop.
    const auto window = ravolt::ShowMainWindow();
    window->installEventFilter(&quit);
#endif
    const int status = app.exec();
    // Start-up ends at the first frame, so the process ends there too, without
    // tearing the window and Qt down: once in some hundreds of runs Qt's
    // Wayland plugin (6.4, 6.8) waits for ever in that teardown.
    std::_Exit(status);
}
