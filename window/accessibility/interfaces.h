// What assistive technology finds in the window beyond Qt's own interfaces:
//  - the window is a frame, named by its title;
//  - the slider's value is the rate (1.5 at position 15, from 0.1 to 2 in
//    steps of 0.1), and setting it moves the slider as a program write does;
//  - the result label has a text interface, so it can be read line by line;
//  - the tempo box's text is one run of attributes, and its description
//    the state the announcer would say (announcer.h);
//  - a hidden notification (announcer.h) speaks what a change did, since
//    the focus never leaves the tempo box and readers ignore changes of a
//    label's name; it
//    also says what a toggle of Reset did, which a reader hears from the
//    check box itself only if it gets there before the focus is back in the
//    box (Orca 48 does not), that a Page key met the end of the range, that
//    the result was copied, and where the focus is after a Tab that a
//    reader would otherwise pass over in silence. While the tempo is not a
//    number and the result is kept, it says so, and what the result is for.
#pragma once

class QAccessibleInterface;
class QObject;
class QWidget;
class ResultLabel;
class TempoBox;
class TipSlider;

namespace ravolt::accessibility {

// The interfaces of the controls, for the window's factory of accessible
// interfaces: the factory knows which object is which control.
QAccessibleInterface* SliderInterface(TipSlider* slider);
QAccessibleInterface* TempoBoxInterface(TempoBox* box);
QAccessibleInterface* ResultInterface(ResultLabel* label);
// Null if object is no Announcer.
QAccessibleInterface* AnnouncerInterface(QObject* object);

// The focus is back in widget from a popup (a menu), which Qt does not
// report: a reader would otherwise go on presenting the window, and say
// nothing of where the focus is.
void ReportFocusBack(QWidget& widget);

} // namespace ravolt::accessibility
