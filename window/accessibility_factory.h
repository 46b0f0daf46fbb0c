// Which accessible interface each object of the window gets. The factory
// must know every type the window is made of, Form1 among them, so it lives
// beside the window rather than in accessibility/, which knows only the
// controls.
#pragma once

namespace ravolt {

// Once per application, before any window exists.
void InstallAccessibilityFactory();

} // namespace ravolt
