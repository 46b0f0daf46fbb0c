// Client buffers for Qt 6.4 on Wayland that start no graphics driver. Qt
// 6.4 frames a window only if a client buffer integration says it may
// (QWaylandDisplay::supportsWindowDecoration), and the only one it has,
// wayland-egl, maps EGL, Mesa's software driver and LLVM to say so, some
// 50 MB, though the window draws in shared memory all the same. This one
// says yes and draws nothing itself: Qt makes a window in shared memory on
// its own and asks an integration only for one that would draw with OpenGL,
// which this one refuses (the program has none). Loaded by Qt's client
// buffer integration factory as "ravolt-shm" (platform/wayland_plugins.cpp chooses
// it). Qt 6.5 and later frame a window without starting an integration.
#include <QtWaylandClient/private/qwaylandclientbufferintegration_p.h>
#include <QtWaylandClient/private/qwaylandclientbufferintegrationplugin_p.h>

namespace {

using QtWaylandClient::QWaylandClientBufferIntegration;
using QtWaylandClient::QWaylandDisplay;
using QtWaylandClient::QWaylandWindow;

class SharedMemoryOnly final : public QWaylandClientBufferIntegration {
  public:
    void initialize(QWaylandDisplay*) override {}
    bool supportsWindowDecoration() const override { return true; }
    // A window that would draw with OpenGL is then not created (Qt warns).
    QWaylandWindow* createEglWindow(QWindow*) override { return nullptr; }
    QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat&,
                                                        QPlatformOpenGLContext*) const override
    {
        return nullptr;
    }
};

} // namespace

class RavoltShmBuffersPlugin : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandClientBufferIntegrationFactoryInterface_iid FILE
                      "shm_buffers.json")

  public:
    QWaylandClientBufferIntegration* create(const QString&, const QStringList&) override
    {
        return new SharedMemoryOnly;
    }
};

#include "shm_buffers.moc"
