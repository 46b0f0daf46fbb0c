// The window's icon, for the title bar and the task switcher.
#pragma once

#include <QIcon>

// From the raw pixels built into the program at the sizes the build lists:
// no image is decoded and no image plugin is looked for.
QIcon WindowIcon();
