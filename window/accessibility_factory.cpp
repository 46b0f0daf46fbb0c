#include "accessibility_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "accessibility/interfaces.h"
#include "controls/result_label.h"
#include "controls/tempo_box.h"
#include "controls/tip_slider.h"
#include "form1.h"

namespace ravolt {
namespace {

// Decided on the object, not the class name Qt asks with: the first name it
// asks about, the most derived, is answered. Label1 is known by the name
// the layout gives it.
QAccessibleInterface* AccessibleFor(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* form = qobject_cast<Form1*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (auto* slider = qobject_cast<TipSlider*>(object))
        return accessibility::SliderInterface(slider);
    if (auto* box = qobject_cast<TempoBox*>(object))
        return accessibility::TempoBoxInterface(box);
    if (QAccessibleInterface* announcer = accessibility::AnnouncerInterface(object))
        return announcer;
    auto* label = qobject_cast<ResultLabel*>(object);
    if (label && label->objectName() == QLatin1String("Label1") &&
        qobject_cast<Form1*>(label->parent()))
        return accessibility::ResultInterface(label);
    return nullptr;
}

} // namespace

void InstallAccessibilityFactory() { QAccessible::installFactory(&AccessibleFor); }

} // namespace ravolt
