#include "launch.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace ravolt {
namespace {

QtMessageHandler g_previous = nullptr;
// What Qt said while it looked for a window system, told only if it found one.
QList<std::pair<QtMsgType, QString>>* g_held = nullptr;

QByteArray Variable(const char* name)
{
    const QByteArray value = qgetenv(name);
    return QByteArray(name) + (value.isEmpty() ? QByteArray(" unset") : "=" + value);
}

// Qt ends with a fatal message when no platform plugin could start; before
// that it has warned about each one that failed.
void DuringStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_held)
            g_held->append({type, message});
        return;
    }
    QByteArray tried = Variable("WAYLAND_DISPLAY") + ", " + Variable("DISPLAY");
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        tried = Variable("QT_QPA_PLATFORM") + ", " + tried;
    std::fprintf(stderr, "ravolt: no display could be opened (%s)\n", tried.constData());
    std::fflush(stderr);
    Q_UNUSED(context);
    std::_Exit(1); // not abort(): nothing went wrong inside the program
}

} // namespace

Launch::Launch(char* name)
{
    static char fallback[] = "ravolt";
    argv[0] = name ? name : fallback;
    g_held = new QList<std::pair<QtMsgType, QString>>;
    g_previous = qInstallMessageHandler(DuringStart);
}

void Launch::started()
{
    qInstallMessageHandler(g_previous);
    const QMessageLogContext context;
    for (const auto& [type, message] : *g_held) {
        if (g_previous)
            g_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    delete g_held;
    g_held = nullptr;
}

} // namespace ravolt
