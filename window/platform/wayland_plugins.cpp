#include "platform/wayland_plugins.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstring>

namespace ravolt {

void ChooseWaylandPlugins()
{
#ifdef RAVOLT_TITLE_BAR_FILE
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // The plugin derives from Qt's private classes, whose layout may change
    // from one Qt release to the next: it is loaded only into the Qt it was
    // built against. Another Qt frames the window with its own title bar,
    // whose maximize the window then undoes (fixed_size_window.h).
    if (std::strcmp(qVersion(), QT_VERSION_STR) != 0)
        return;
    const QString plugins =
        QCoreApplication::applicationDirPath() + QLatin1String("/" RAVOLT_PLUGINS_FROM_BINARY);
    if (!QFileInfo::exists(plugins +
                           QLatin1String("/wayland-decoration-client/" RAVOLT_TITLE_BAR_FILE)))
        return;
    QCoreApplication::addLibraryPath(plugins);
    // Named, over the user's choice too: Qt's own decorations all offer
    // maximize, and Qt 6.8 prefers its adwaita one on GNOME.
    qputenv("QT_WAYLAND_DECORATION", "ravolt");
#ifdef RAVOLT_SHM_BUFFERS_FILE
    // Qt 6.4 frames a window only once a client buffer integration has said
    // it may, and its own maps EGL, Mesa and LLVM to say so (wayland/shm_buffers/).
    // A user's choice of integration, or of Qt's EGL platform, stands.
    if (QGuiApplication::platformName() == QLatin1String("wayland") &&
        !qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") &&
        QFileInfo::exists(
            plugins +
            QLatin1String("/wayland-graphics-integration-client/" RAVOLT_SHM_BUFFERS_FILE)))
        qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "ravolt-shm");
#endif
#endif
}

} // namespace ravolt
