#pragma once

namespace ravolt {

// Has Qt frame the program's windows with the program's own title bar
// (wayland/title_bar/: caption, minimize and close) on Wayland, where the compositor
// may leave the frame to the client. Call once the application exists and
// before the first window is shown. Elsewhere it does nothing: an X11
// window manager and a compositor that frames the window itself honour the
// window's flags. Windows builds have no such title bar. On Qt 6.4 it also
// names the program's own client buffers (wayland/shm_buffers/), without which Qt
// 6.4 frames a window only after starting EGL, Mesa and LLVM.
void ChooseWaylandPlugins();

} // namespace ravolt
