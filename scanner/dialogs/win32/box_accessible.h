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

// Makes `control` a polite live region (UI Automation's LiveSetting): a
// screen reader reads out its changes once it has finished what it is saying.
void makeLiveRegion(HWND control);

// Names the live region `control` `name` (its own text when empty) and has
// screen readers read the change out.
void announceLiveChange(HWND control, const std::wstring& name);

// Takes the live region's annotations back, as the box goes.
void forgetLiveRegion(HWND control);

}  // namespace scanner::dialogs
