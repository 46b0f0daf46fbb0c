#include "platform/launch.h"

#include "design_table.h"

#include <QBackingStore>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMessageLogContext>
#include <QPaintDevice>
#include <QRegion>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <cmath>
#include <csignal>
#include <optional>
#include <utility>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

extern char** environ;
#endif

namespace ravolt {
namespace {

QtMessageHandler g_previous = nullptr;
// What Qt said while the program started, told only once the window is up.
QList<std::pair<QtMsgType, QString>>* g_held = nullptr;
std::mutex g_heldLock; // Qt may report from its own threads

// The variables by which the program hands Qt its own plugins on Wayland,
// and the user's values of them: once Qt has read them, the processes Qt
// starts get the user's environment.
struct OwnVariable {
    const char* name;
    std::optional<QByteArray> users;
};
OwnVariable g_own[] = {{"QT_WAYLAND_DECORATION", {}}, {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", {}}};

#ifndef Q_OS_WIN
// The user's "NAME=value" of each, made before anything forks.
QByteArray g_userEntry[std::size(g_own)];

// A child gets the user's values of them, whatever forks while they are
// set: Qt's D-Bus thread starts dbus-launch as the window is made, which
// no restoring in the main thread can be sure to come before. Between fork
// and exec nothing may allocate or lock, so the child's own copy of the
// environment's list is rewritten in place.
void UsersVariablesInChild()
{
    for (std::size_t i = 0; i < std::size(g_own); ++i) {
        const std::size_t length = std::strlen(g_own[i].name);
        char** out = environ;
        for (char** in = environ; *in; ++in) {
            if (std::strncmp(*in, g_own[i].name, length) == 0 && (*in)[length] == '=') {
                if (g_own[i].users)
                    *out++ = g_userEntry[i].data();
                continue;
            }
            *out++ = *in;
        }
        *out = nullptr;
    }
}
#endif

// How many more warnings, and criticals, until the one Qt makes fatal, read as
// Qt reads QT_FATAL_WARNINGS and QT_FATAL_CRITICALS: 0 is never, 1 the next.
int g_warningsToFatal = 0;
int g_criticalsToFatal = 0;

int FatalCount(const char* name)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int count = value.toInt(&ok, 0);
    return ok && count >= 0 ? count : 1;
}

// Whether this message is the one Qt is about to make fatal.
bool IsFatalToQt(QtMsgType type)
{
    int* left = type == QtWarningMsg    ? &g_warningsToFatal
                : type == QtCriticalMsg ? &g_criticalsToFatal
                                        : nullptr;
    return left && *left > 0 && (*left)-- == 1;
}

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

// Every refusal ends here, so that each is the one line and the one status.
[[noreturn]] void Refuse(const QByteArray& cause)
{
    // Said on a standard error that may be closed: the status says it too.
    std::fprintf(stderr, "ravolt: %s\n", cause.constData());
    std::fflush(stderr);
    std::_Exit(1); // not abort(): nothing went wrong inside the program
}

[[noreturn]] void NoThreads(int error)
{
    Refuse(QByteArray("cannot start: no thread can be created (") + std::strerror(error) + ")");
}

#ifdef Q_OS_WIN
// Windows gives a process no limit of its address space, data, stack or
// files to start under, and no SIGPIPE.
void RefuseWithoutRoomForQt() {}
void SurviveClosedOutput() {}
#else
// Under `ulimit -v`, Qt and the libraries below it meet the end of the
// address space each in its own way: a platform plugin that cannot be
// loaded passes for a missing display, a thread that cannot start leaves Qt
// waiting for it, fontconfig crashes, an allocation throws. So the program
// starts only if it could map this much more: about twice what it has
// needed between here and its first frame on X11.
constexpr std::size_t kRoomForQt = std::size_t{64} << 20;
// The same for `ulimit -d`, which counts the writable private memory alone
// (threads' stacks among it): the first frame on X11 needed under 20 MB.
constexpr std::size_t kDataForQt = std::size_t{40} << 20;
// `ulimit -s` is the main thread's stack and, with glibc, every thread's:
// fontconfig and expat ran out of 64 kB, and the first frame needed 128.
constexpr rlim_t kStackForQt = rlim_t{512} << 10;
// Descriptors beyond those already open: the first frame on X11 needed 5
// (with 4 the X connection failed, with 5 and 6 GLib aborted).
constexpr int kFilesForQt = 20;

QByteArray Kilobytes(rlim_t bytes)
{
    return QByteArray::number(static_cast<qulonglong>(bytes / 1024));
}

bool CanMap(std::size_t size, int protection)
{
    void* room =
        mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    munmap(room, size);
    return true;
}

// Whether `count` more descriptors can be opened now.
bool CanOpen(int count)
{
    int opened[kFilesForQt];
    int n = 0;
    while (n < count && (opened[n] = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) >= 0)
        ++n;
    if (n < count) { // stderr itself closed: any file will do
        while (n < count && (opened[n] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0)
            ++n;
    }
    for (int i = 0; i < n; ++i)
        close(opened[i]);
    return n == count;
}

void RefuseWithoutRoomForQt()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        !CanMap(kRoomForQt, PROT_NONE))
        Refuse("cannot start: the address space is limited to " + Kilobytes(limit.rlim_cur) +
               " kB (ulimit -v), too little for Qt");
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        !CanMap(kDataForQt, PROT_READ | PROT_WRITE))
        Refuse("cannot start: the data segment is limited to " + Kilobytes(limit.rlim_cur) +
               " kB (ulimit -d), too little for Qt");
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kStackForQt)
        Refuse("cannot start: the stack is limited to " + Kilobytes(limit.rlim_cur) +
               " kB (ulimit -s), too little for Qt");
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && !CanOpen(kFilesForQt))
        Refuse("cannot start: open files are limited to " +
               QByteArray::number(static_cast<qulonglong>(limit.rlim_cur)) +
               " (ulimit -n), too few for Qt");
}

// A launcher may leave the standard error a pipe that nobody reads: the
// first line Qt wrote there then ended the program. Caught rather than
// ignored, the signal is back to its default in whatever Qt starts.
void SurviveClosedOutput()
{
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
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
    std::unique_lock lock(g_heldLock);
    if (IsFatalToQt(type)) {
        // Qt would abort, with a core dump and with this message held.
        const char* variable = type == QtWarningMsg ? "QT_FATAL_WARNINGS" : "QT_FATAL_CRITICALS";
        Refuse("cannot start: " + message.simplified().toLocal8Bit() + " (" + Variable(variable) +
               ")");
    }
    // Without a shell no window is ever shown, and Qt waits for ever.
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("Loading shell integration failed")))
        Refuse("cannot start: no Wayland shell could be loaded (" +
               Variable("QT_WAYLAND_SHELL_INTEGRATION") + ")");
    if (type == QtFatalMsg) {
        QByteArray tried = Variable("WAYLAND_DISPLAY") + ", " + Variable("DISPLAY");
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            tried = Variable("QT_QPA_PLATFORM") + ", " + tried;
        Refuse("no display could be opened (" + tried + ")");
    }
    if (!lock.owns_lock())
        lock.lock();
    if (g_held)
        g_held->append({type, message});
}

// The settings a scale comes from: those of Qt's that are set, else the
// desktop's.
QByteArray ScaleSettings()
{
    QByteArray set;
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"}) {
        if (qEnvironmentVariableIsSet(name))
            set += (set.isEmpty() ? "" : ", ") + Variable(name);
    }
    if (!set.isEmpty())
        return set;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return "the X resource Xft.dpi";
    if (platform.startsWith(QLatin1String("wayland")))
        return "the compositor's scale of the output";
    return "the screen's own scale";
}

// The window is laid out to the pixel, and Qt scales it whole. At a scale
// that is not a number, or not above 0, Qt lays it out for ever; at one that
// makes it larger than the screen, its backing store on Wayland outgrows
// what Qt can map (over 2 GiB from 90) and crashes. Below 0.5 its 11-pixel
// text would be under 5.5 pixels high. So the scale must be from 0.5 to the
// largest at which the client area fits the screen the window opens on.
constexpr qreal kSmallestScale = 0.5;

void RefuseScale(const QScreen& screen, const QSize& client)
{
    const qreal scale = screen.devicePixelRatio();
    const QByteArray said = "cannot start: the window's scale, " +
                            QByteArray::number(scale, 'g', 6) + " (" + ScaleSettings() + "), ";
    if (!std::isfinite(scale))
        Refuse(said + "is not a finite number");
    if (scale < kSmallestScale)
        Refuse(said + "is below " + QByteArray::number(kSmallestScale) +
               ", at which the text is 5.5 pixels high");
    const QSize room = screen.geometry().size();
    if (client.width() > room.width() || client.height() > room.height())
        Refuse(said + "makes the window larger than the screen");
}

// Puts back the user's values of the program's own variables at the
// window's first frame, by when Qt has read them.
class RestoreAtFirstFrame : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            for (const OwnVariable& own : g_own) {
                if (!own.users)
                    qunsetenv(own.name);
                else if (qgetenv(own.name) != *own.users)
                    qputenv(own.name, *own.users);
            }
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

Launch::Launch(char* name)
{
    static char fallback[] = "ravolt";
    argv[0] = name ? name : fallback;
    SurviveClosedOutput();
    RefuseWithoutRoomForQt();
    for (OwnVariable& own : g_own) {
        if (qEnvironmentVariableIsSet(own.name))
            own.users = qgetenv(own.name);
    }
#ifndef Q_OS_WIN
    for (std::size_t i = 0; i < std::size(g_own); ++i) {
        if (g_own[i].users)
            g_userEntry[i] = QByteArray(g_own[i].name) + "=" + *g_own[i].users;
    }
    pthread_atfork(nullptr, nullptr, UsersVariablesInChild);
#endif
    g_warningsToFatal = FatalCount("QT_FATAL_WARNINGS");
    g_criticalsToFatal = FatalCount("QT_FATAL_CRITICALS");
    g_held = new QList<std::pair<QtMsgType, QString>>;
    g_previous = qInstallMessageHandler(DuringStart);
}

// Qt's X11 backing store has no image format for some visuals (8-bit colour
// among them): its paint device is then a null image, every paint fails,
// and the tempo box crashes on the first key. Where the depth is not one
// of the true-colour depths of today's X servers, a window of the kind the
// program shows is made and painted once, unshown, to find out; the usual
// start is spared the round trips.
void Launch::refuseUndrawable(const QSize& window) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        RefuseScale(*screen, window);
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        (screen && (screen->depth() == 24 || screen->depth() == 32)))
        return;
    QWindow probe;
    probe.resize(1, 1);
    probe.create();
    QBackingStore store(&probe);
    store.resize(QSize(1, 1));
    store.beginPaint(QRegion(0, 0, 1, 1));
    const QPaintDevice* device = store.paintDevice();
    const bool drawable = device && device->paintEngine();
    store.endPaint();
    if (!drawable)
        Refuse("display " + qgetenv("DISPLAY") + " has depth " +
               QByteArray::number(screen ? screen->depth() : 0) + ", which Qt cannot draw on");
}

void Launch::shown(QWidget& window)
{
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(new RestoreAtFirstFrame(handle));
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
