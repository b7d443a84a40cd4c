// Windows Firewall through its documented COM interface, INetFwPolicy2:
// read only, which any user may do.

#include "diagnosis/windows_firewall.h"

#include <windows.h>
#include <netfw.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a rule's list of interfaces (INetFwRule::Interfaces, a VARIANT
// holding an array of friendly names) names any.
bool namesInterfaces(const VARIANT& interfaces) {
  if (interfaces.vt == VT_EMPTY || interfaces.vt == VT_NULL) return false;
  if ((interfaces.vt & VT_ARRAY) == 0 || interfaces.parray == nullptr) return true;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(::SafeArrayGetLBound(interfaces.parray, 1, &lower)) ||
      FAILED(::SafeArrayGetUBound(interfaces.parray, 1, &upper))) {
    return true;
  }
  return upper >= lower;
}

bool equalsIgnoringCase(std::wstring_view text, std::wstring_view word) {
  return ::CompareStringOrdinal(text.data(), static_cast<int>(text.size()), word.data(),
                                static_cast<int>(word.size()), TRUE) == CSTR_EQUAL;
}

// Whether the rule is limited to some interfaces, interface types, local
// addresses, a service or an app package (INetFwRule3, Windows 8 on); a
// property that cannot be read counts as a limit.
bool isScoped(INetFwRule* source) {
  Variant interfaces;
  Bstr types;
  Bstr addresses;
  Bstr service;
  if (FAILED(source->get_Interfaces(interfaces.out())) || namesInterfaces(interfaces.get()) ||
      FAILED(source->get_InterfaceTypes(types.out())) ||
      !(types.view().empty() || equalsIgnoringCase(types.view(), L"All")) ||
      FAILED(source->get_LocalAddresses(addresses.out())) ||
      !(addresses.view().empty() || addresses.view() == L"*") ||
      FAILED(source->get_ServiceName(service.out())) || !service.view().empty()) {
    return true;
  }
  ComPtr<INetFwRule3> withPackage;
  if (FAILED(source->QueryInterface(__uuidof(INetFwRule3), withPackage.outVoid()))) return false;
  Bstr package;
  return FAILED(withPackage->get_LocalAppPackageId(package.out())) || !package.view().empty();
}

// One inbound rule as the shared logic reads it; nothing for an outbound
// rule. A property that cannot be read leaves the rule disabled.
std::optional<WindowsFirewallRule> readRule(INetFwRule* source, const std::wstring& program) {
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
  if (FAILED(source->get_Direction(&direction))) return WindowsFirewallRule{};
  if (direction != NET_FW_RULE_DIR_IN) return std::nullopt;
  WindowsFirewallRule rule;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
  Bstr application;
  Bstr ports;
  if (FAILED(source->get_Enabled(&enabled)) || FAILED(source->get_Action(&action)) ||
      FAILED(source->get_Profiles(&rule.profiles)) || FAILED(source->get_Protocol(&rule.protocol)) ||
      FAILED(source->get_ApplicationName(application.out()))) {
    return rule;
  }
  // Rules for any protocol have no ports to read.
  if (rule.protocol != kAnyProtocol && FAILED(source->get_LocalPorts(ports.out()))) {
    return rule;
  }
  rule.enabled = enabled != VARIANT_FALSE;
  if (!rule.enabled) return rule;
  rule.inbound = true;
  rule.allows = action == NET_FW_ACTION_ALLOW;
  rule.localPorts = narrow(ports.view());
  rule.forAnyProgram = application.view().empty();
  rule.forThisProgram = !rule.forAnyProgram && namesProgram(application.view(), program);
  rule.scoped = isScoped(source);
  return rule;
}

// The enabled inbound rules.
Expected<std::vector<WindowsFirewallRule>> inboundRules(INetFwPolicy2* policy) {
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
  std::vector<WindowsFirewallRule> found;
  for (;;) {
    Variant item;
    ULONG fetched = 0;
    const HRESULT result = each->Next(1, item.out(), &fetched);
    if (FAILED(result)) return failed("the firewall's rules", result);
    if (result != S_OK || fetched == 0) return found;
    if (item.get().vt != VT_DISPATCH || item.get().pdispVal == nullptr) continue;
    ComPtr<INetFwRule> rule;
    if (FAILED(item.get().pdispVal->QueryInterface(__uuidof(INetFwRule), rule.outVoid()))) continue;
    if (auto read = readRule(rule.get(), program); read && read->enabled) {
      found.push_back(std::move(*read));
    }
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
  WindowsFirewallView view;
  if (const HRESULT result = policy->get_CurrentProfileTypes(&view.currentProfiles); FAILED(result)) {
    return failed("the current network profiles", result);
  }
  for (const NET_FW_PROFILE_TYPE2 profile :
       {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC}) {
    if ((view.currentProfiles & profile) == 0) continue;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    if (const HRESULT result = policy->get_FirewallEnabled(profile, &enabled); FAILED(result)) {
      return failed("whether the firewall is on", result);
    }
    if (enabled != VARIANT_FALSE) view.enabledProfiles |= profile;
  }
  if (view.enabledProfiles == 0) return view;

  NET_FW_MODIFY_STATE state = NET_FW_MODIFY_STATE_OK;
  if (const HRESULT result = policy->get_LocalPolicyModifyState(&state); FAILED(result)) {
    return failed("the firewall's policy state", result);
  }
  view.localRulesOverridden =
      state == NET_FW_MODIFY_STATE_GP_OVERRIDE || state == NET_FW_MODIFY_STATE_INBOUND_BLOCKED;

  auto rules = inboundRules(policy.get());
  if (!rules) return rules.failure();
  view.rules = std::move(rules.value());
  return view;
}

}  // namespace scanner
