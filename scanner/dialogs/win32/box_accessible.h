// What assistive technologies are told of a box beyond what its controls
// say themselves, through Dynamic Annotation (IAccPropServices): the box's
// name is its headline, not the title bar the boxes share. On the box's
// thread, in its COM apartment.
#pragma once

#include <windows.h>

#include <string>

namespace scanner::dialogs {

// Names `box` `name` for assistive technologies; nothing where the
// annotation service is not there.
void annotateBoxName(HWND box, const std::wstring& name);

// Takes the annotation back, as the box goes.
void forgetBoxName(HWND box);

// Describes `control` to assistive technologies as `description`, or
// takes the description back when it is empty, and tells them so.
void describeControl(HWND control, const std::wstring& description);

// Tells assistive technologies that `control`'s text changed.
void announceTextChange(HWND control);

}  // namespace scanner::dialogs
