// Windows Firewall through its documented COM interface, INetFwPolicy2:
// read only, which any user may do.

#include "diagnosis/windows_firewall.h"

#include <windows.h>
#include <netfw.h>

#include <string>

#include "system/com.h"
#include "system/wide_text.h"

namespace scanner {

namespace {

Failure failed(const char* what, HRESULT result) {
  return Failure{std::string(what) + ": " + errorText(static_cast<int>(result))};
}

// This program's own path, as rules name programs.
std::wstring ownPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

// Whether a rule's program names `program`: paths compare without regard
// to case, after expanding the variables a rule may hold (%ProgramFiles%).
bool namesProgram(std::wstring_view ruleProgram, const std::wstring& program) {
  const std::wstring raw(ruleProgram);
  std::wstring expanded(raw.size() + MAX_PATH, L'\0');
  const DWORD length =
      ::ExpandEnvironmentStringsW(raw.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
  if (length == 0 || length > expanded.size()) {
    expanded = raw;
  } else {
    expanded.resize(length - 1);  // the count includes the terminating null
  }
  return ::CompareStringOrdinal(expanded.data(), static_cast<int>(expanded.size()), program.data(),
                                static_cast<int>(program.size()), TRUE) == CSTR_EQUAL;
}

// One rule as the shared logic reads it; a property that cannot be read
// leaves the rule disabled.
WindowsFirewallRule readRule(INetFwRule* source, const std::wstring& program) {
  WindowsFirewallRule rule;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
  NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
  Bstr application;
  Bstr ports;
  if (FAILED(source->get_Enabled(&enabled)) || FAILED(source->get_Direction(&direction)) ||
      FAILED(source->get_Action(&action)) || FAILED(source->get_Profiles(&rule.profiles)) ||
      FAILED(source->get_Protocol(&rule.protocol)) ||
      FAILED(source->get_ApplicationName(application.out()))) {
    return rule;
  }
  // Rules for any protocol have no ports to read.
  if (rule.protocol != kAnyProtocol && FAILED(source->get_LocalPorts(ports.out()))) {
    return rule;
  }
  rule.enabled = enabled != VARIANT_FALSE;
  rule.inbound = direction == NET_FW_RULE_DIR_IN;
  rule.allows = action == NET_FW_ACTION_ALLOW;
  rule.localPorts = narrow(ports.view());
  rule.forAnyProgram = application.view().empty();
  rule.forThisProgram = !rule.forAnyProgram && namesProgram(application.view(), program);
  return rule;
}

// Whether any rule lets the sync broadcasts in on `currentProfiles`.
Expected<bool> anyRuleLetsSyncIn(INetFwPolicy2* policy, long currentProfiles) {
  ComPtr<INetFwRules> rules;
  if (const HRESULT result = policy->get_Rules(rules.out()); FAILED(result)) {
    return failed("the firewall's rules", result);
  }
  ComPtr<IUnknown> enumerator;
  if (const HRESULT result = rules->get__NewEnum(enumerator.out()); FAILED(result)) {
    return failed("the firewall's rules", result);
  }
  ComPtr<IEnumVARIANT> each;
  if (const HRESULT result = enumerator->QueryInterface(IID_IEnumVARIANT, each.outVoid());
      FAILED(result)) {
    return failed("the firewall's rules", result);
  }
  const std::wstring program = ownPath();
  for (;;) {
    Variant item;
    ULONG fetched = 0;
    const HRESULT result = each->Next(1, item.out(), &fetched);
    if (FAILED(result)) return failed("the firewall's rules", result);
    if (result != S_OK || fetched == 0) return false;
    if (item.get().vt != VT_DISPATCH || item.get().pdispVal == nullptr) continue;
    ComPtr<INetFwRule> rule;
    if (FAILED(item.get().pdispVal->QueryInterface(__uuidof(INetFwRule), rule.outVoid()))) continue;
    if (ruleLetsSyncIn(readRule(rule.get(), program), currentProfiles)) return true;
  }
}

}  // namespace

Expected<WindowsFirewallView> readWindowsFirewall() {
  // The multithreaded apartment: the calling thread has no window and no
  // message loop, which a single-threaded apartment would need to serve
  // calls into it; the firewall's objects live in either.
  const ComApartment apartment(COINIT_MULTITHREADED);
  if (!apartment.usable()) return failed("COM", apartment.result());

  ComPtr<INetFwPolicy2> policy;
  if (const HRESULT result = ::CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER,
                                                __uuidof(INetFwPolicy2), policy.outVoid());
      FAILED(result)) {
    return failed("the firewall's policy", result);
  }
  long profiles = 0;
  if (const HRESULT result = policy->get_CurrentProfileTypes(&profiles); FAILED(result)) {
    return failed("the current network profiles", result);
  }
  WindowsFirewallView view;
  for (const NET_FW_PROFILE_TYPE2 profile :
       {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC}) {
    if ((profiles & profile) == 0) continue;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    if (const HRESULT result = policy->get_FirewallEnabled(profile, &enabled); FAILED(result)) {
      return failed("whether the firewall is on", result);
    }
    if (enabled != VARIANT_FALSE) view.enabled = true;
  }
  view.publicNetwork = (profiles & NET_FW_PROFILE2_PUBLIC) != 0;
  if (!view.enabled) return view;

  NET_FW_MODIFY_STATE state = NET_FW_MODIFY_STATE_OK;
  if (const HRESULT result = policy->get_LocalPolicyModifyState(&state); FAILED(result)) {
    return failed("the firewall's policy state", result);
  }
  view.localRulesOverridden =
      state == NET_FW_MODIFY_STATE_GP_OVERRIDE || state == NET_FW_MODIFY_STATE_INBOUND_BLOCKED;

  auto allows = anyRuleLetsSyncIn(policy.get(), profiles);
  if (!allows) return allows.failure();
  view.ruleAllows = allows.value();
  return view;
}

}  // namespace scanner
