#include "launch.h"

#include <QBackingStore>
#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QMessageLogContext>
#include <QPaintDevice>
#include <QRegion>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#ifndef _WIN32
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace ravolt {
namespace {

QtMessageHandler g_previous = nullptr;
// What Qt said while the program started, told only once the window is up.
QList<std::pair<QtMsgType, QString>>* g_held = nullptr;
std::mutex g_heldLock; // Qt may report from its own threads

QByteArray Variable(const char* name)
{
    const QByteArray value = qgetenv(name);
    return QByteArray(name) + (value.isEmpty() ? QByteArray(" unset") : "=" + value);
}

// 0 if a thread with the default stack, as Qt starts each of its own, can be
// created now; otherwise the error.
int ThreadCreationError()
{
    pthread_t thread;
    const int error = pthread_create(
        &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
    if (error == 0)
        pthread_join(thread, nullptr);
    return error;
}

[[noreturn]] void Refuse(const QByteArray& cause)
{
    std::fprintf(stderr, "ravolt: %s\n", cause.constData());
    std::fflush(stderr);
    std::_Exit(1); // not abort(): nothing went wrong inside the program
}

[[noreturn]] void NoThreads(int error)
{
    Refuse(QByteArray("cannot start: no thread can be created (") + std::strerror(error) + ")");
}

#ifdef _WIN32
// Windows gives a process no limit of its address space to start under.
void RefuseWithoutRoomForQt() {}
#else
// Under `ulimit -v`, Qt and the libraries below it meet the end of the
// address space each in its own way: a platform plugin that cannot be
// loaded passes for a missing display, a thread that cannot start leaves Qt
// waiting for it, fontconfig crashes, an allocation throws. So the program
// starts only if it could map this much more: about twice what it has
// needed between here and its first frame on X11.
constexpr std::size_t kRoomForQt = std::size_t{64} << 20;

void RefuseWithoutRoomForQt()
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY)
        return;
    void* room = mmap(nullptr, kRoomForQt, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    if (room != MAP_FAILED) {
        munmap(room, kRoomForQt);
        return;
    }
    Refuse("cannot start: the address space is limited to " +
           QByteArray::number(static_cast<qulonglong>(space.rlim_cur / 1024)) +
           " kB (ulimit -v), too little for Qt");
}
#endif

// Qt warns and goes on when it cannot start a thread (too many processes
// for the user, or for the container), then waits for ever for the
// thread's answer: the D-Bus connection of the accessibility bridge does.
// Whenever it complains, a thread is tried: if none can be created, that
// is the cause. A fatal message otherwise means that no platform plugin
// could start.
void DuringStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context);
    if (type != QtDebugMsg && type != QtInfoMsg) {
        if (const int error = ThreadCreationError())
            NoThreads(error);
    }
    if (type == QtFatalMsg) {
        QByteArray tried = Variable("WAYLAND_DISPLAY") + ", " + Variable("DISPLAY");
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            tried = Variable("QT_QPA_PLATFORM") + ", " + tried;
        Refuse("no display could be opened (" + tried + ")");
    }
    const std::lock_guard lock(g_heldLock);
    if (g_held)
        g_held->append({type, message});
}

} // namespace

Launch::Launch(char* name)
{
    static char fallback[] = "ravolt";
    argv[0] = name ? name : fallback;
    RefuseWithoutRoomForQt();
    g_held = new QList<std::pair<QtMsgType, QString>>;
    g_previous = qInstallMessageHandler(DuringStart);
}

// Qt's X11 backing store has no image format for some visuals (8-bit colour
// among them): its paint device is then a null image, every paint fails,
// and the tempo box crashes on the first key. Where the depth is not one
// of the true-colour depths of today's X servers, a window of the kind the
// program shows is made and painted once, unshown, to find out; the usual
// start is spared the round trips.
bool Launch::canDraw() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        (screen && (screen->depth() == 24 || screen->depth() == 32)))
        return true;
    QWindow probe;
    probe.resize(1, 1);
    probe.create();
    QBackingStore store(&probe);
    store.resize(QSize(1, 1));
    store.beginPaint(QRegion(0, 0, 1, 1));
    const QPaintDevice* device = store.paintDevice();
    const bool drawable = device && device->paintEngine();
    store.endPaint();
    if (!drawable) {
        std::fprintf(stderr, "ravolt: display %s has depth %d, which Qt cannot draw on\n",
                     qgetenv("DISPLAY").constData(), screen ? screen->depth() : 0);
        std::fflush(stderr);
    }
    return drawable;
}

void Launch::started()
{
    qInstallMessageHandler(g_previous);
    QList<std::pair<QtMsgType, QString>> held;
    {
        const std::lock_guard lock(g_heldLock);
        held.swap(*g_held);
        delete g_held;
        g_held = nullptr;
    }
    const QMessageLogContext context;
    for (const auto& [type, message] : held) {
        if (g_previous)
            g_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace ravolt
