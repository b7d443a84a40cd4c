#include "diagnosis/firewalld.h"

#include <gio/gio.h>

#include <memory>

namespace scanner {

namespace {

constexpr const char* kFirewalldName = "org.fedoraproject.FirewallD1";
constexpr const char* kFirewalldPath = "/org/fedoraproject/FirewallD1";
constexpr const char* kZoneInterface = "org.fedoraproject.FirewallD1.zone";
// A firewall that takes longer to answer than this is taken as unknown.
constexpr int kCallTimeoutMs = 2000;

struct UnrefObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct UnrefVariant {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct FreeError {
  void operator()(GError* error) const { g_error_free(error); }
};
using Connection = std::unique_ptr<GDBusConnection, UnrefObject>;
using Variant = std::unique_ptr<GVariant, UnrefVariant>;
using Error = std::unique_ptr<GError, FreeError>;

Failure failureOf(GError* raw) {
  const Error error(raw);
  return Failure{error ? error->message : "no answer"};
}

// Calls `method` and returns its reply, or why there is none. Never starts
// a service that is not running.
Expected<Variant> call(GDBusConnection* bus, const char* destination, const char* path,
                       const char* interface, const char* method, GVariant* parameters,
                       const char* replyType) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, destination, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) return failureOf(error);
  return Variant(reply);
}

std::vector<std::string> strings(GVariant* array) {
  std::vector<std::string> result;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  const gchar* text = nullptr;
  while (g_variant_iter_next(&iter, "&s", &text)) result.emplace_back(text);
  return result;
}

// The zone's target, services and ports, from its runtime settings.
Expected<FirewalldZone> readZone(GDBusConnection* bus, const std::string& name) {
  auto reply = call(bus, kFirewalldName, kFirewalldPath, kZoneInterface, "getZoneSettings2",
                    g_variant_new("(s)", name.c_str()), "(a{sv})");
  if (!reply) return reply.failure();
  const Variant settings(g_variant_get_child_value(reply.value().get(), 0));
  FirewalldZone zone;
  zone.name = name;
  if (const Variant target{g_variant_lookup_value(settings.get(), "target", G_VARIANT_TYPE_STRING)}) {
    zone.target = g_variant_get_string(target.get(), nullptr);
  }
  if (const Variant services{g_variant_lookup_value(settings.get(), "services", G_VARIANT_TYPE("as"))}) {
    zone.services = strings(services.get());
  }
  if (const Variant ports{g_variant_lookup_value(settings.get(), "ports", G_VARIANT_TYPE("a(ss)"))}) {
    GVariantIter iter;
    g_variant_iter_init(&iter, ports.get());
    const gchar* port = nullptr;
    const gchar* protocol = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &port, &protocol)) {
      zone.ports.push_back(std::string(port) + "/" + protocol);
    }
  }
  return zone;
}

// The names of the zones bound to an interface or source; the default zone
// when none is.
Expected<std::vector<std::string>> activeZones(GDBusConnection* bus) {
  auto active = call(bus, kFirewalldName, kFirewalldPath, kZoneInterface, "getActiveZones",
                     nullptr, "(a{sa{sas}})");
  if (!active) return active.failure();
  std::vector<std::string> names;
  const Variant zones(g_variant_get_child_value(active.value().get(), 0));
  GVariantIter iter;
  g_variant_iter_init(&iter, zones.get());
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "{&s@a{sas}}", &name, nullptr)) names.emplace_back(name);
  if (!names.empty()) return names;
  auto fallback = call(bus, kFirewalldName, kFirewalldPath, kFirewalldName, "getDefaultZone",
                       nullptr, "(s)");
  if (!fallback) return fallback.failure();
  const gchar* defaultZone = nullptr;
  g_variant_get(fallback.value().get(), "(&s)", &defaultZone);
  return std::vector<std::string>{defaultZone};
}

}  // namespace

Expected<std::optional<FirewalldView>> readFirewalld() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address == nullptr) return failureOf(error);
  // A connection of its own, closed when the look is over; the shared one
  // would stay open for the rest of the run.
  Connection bus(g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  g_free(address);
  if (!bus) return failureOf(error);

  auto owner = call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kFirewalldName),
                    "(b)");
  if (!owner) return owner.failure();
  gboolean running = FALSE;
  g_variant_get(owner.value().get(), "(b)", &running);
  if (!running) return std::optional<FirewalldView>{};

  auto names = activeZones(bus.get());
  if (!names) return names.failure();
  FirewalldView view;
  for (const auto& name : names.value()) {
    auto zone = readZone(bus.get(), name);
    if (!zone) return zone.failure();
    view.zones.push_back(std::move(zone.value()));
  }
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  return std::optional<FirewalldView>{std::move(view)};
}

}  // namespace scanner
