#include "fixed_frame.h"

#include <QWidget>

namespace ravolt {

void UseFixedFrame(QWidget& window)
{
    // Qt's windows platform then leaves out WS_THICKFRAME and, with it, the
    // maximize box, and refuses a system resize.
    window.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

} // namespace ravolt
