#include "dialogs/win32/box_accessible.h"

#include <initguid.h>
#include <objbase.h>
#include <oleacc.h>

namespace scanner::dialogs {

namespace {

// The window itself and its client area: screen readers name a dialog, and
// describe a control, from either.
constexpr DWORD kAnnotated[] = {static_cast<DWORD>(OBJID_WINDOW), static_cast<DWORD>(OBJID_CLIENT)};

// UI Automation's LiveSetting property and its value Polite
// (uiautomationcore.h), which the toolchain's headers lack.
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;

template <class Use>
void withService(Use use) {
  IAccPropServices* services = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))) ||
      services == nullptr) {
    return;
  }
  use(*services);
  services->Release();
}

}  // namespace

void annotateBoxName(HWND box, const std::wstring& name) {
  withService([&](IAccPropServices& services) {
    for (const DWORD object : kAnnotated) {
      services.SetHwndPropStr(box, object, CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
    }
  });
}

void forgetBoxName(HWND box) {
  withService([&](IAccPropServices& services) {
    MSAAPROPID name = PROPID_ACC_NAME;
    for (const DWORD object : kAnnotated) services.ClearHwndProps(box, object, CHILDID_SELF, &name, 1);
  });
}

void describeControl(HWND control, const std::wstring& description) {
  withService([&](IAccPropServices& services) {
    MSAAPROPID property = PROPID_ACC_DESCRIPTION;
    for (const DWORD object : kAnnotated) {
      if (description.empty()) {
        services.ClearHwndProps(control, object, CHILDID_SELF, &property, 1);
      } else {
        services.SetHwndPropStr(control, object, CHILDID_SELF, property, description.c_str());
      }
    }
  });
  ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void makeLiveRegion(HWND control) {
  withService([&](IAccPropServices& services) {
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    services.SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
  });
}

void announceLiveChange(HWND control, const std::wstring& name) {
  withService([&](IAccPropServices& services) {
    MSAAPROPID property = PROPID_ACC_NAME;
    if (name.empty()) {
      services.ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property, 1);
    } else {
      services.SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property, name.c_str());
    }
  });
  ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control, OBJID_CLIENT, CHILDID_SELF);
}

void forgetLiveRegion(HWND control) {
  withService([&](IAccPropServices& services) {
    MSAAPROPID properties[] = {kLiveSettingProperty, PROPID_ACC_NAME};
    services.ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
  });
}

}  // namespace scanner::dialogs
