#include "diagnosis/firewalld.h"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace scanner {

namespace {

constexpr const char* kFirewalldName = "org.fedoraproject.FirewallD1";
constexpr const char* kFirewalldPath = "/org/fedoraproject/FirewallD1";
constexpr const char* kZoneInterface = "org.fedoraproject.FirewallD1.zone";
constexpr const char* kServiceName = "halcyonix-scanner";

using Clock = std::chrono::steady_clock;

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

// A cancellable that a thread of its own cancels at the deadline, unless
// the look is over first: it ends what takes no time-out of its own, such as
// the connection's handshake.
class CancelAtDeadline {
 public:
  explicit CancelAtDeadline(Clock::time_point deadline)
      : cancellable_(g_cancellable_new()), watcher_([this, deadline] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_until(lock, deadline, [this] { return over_; })) {
            g_cancellable_cancel(cancellable_.get());
          }
        }) {}
  ~CancelAtDeadline() {
    {
      const std::lock_guard lock(mutex_);
      over_ = true;
    }
    done_.notify_one();
    watcher_.join();
  }
  CancelAtDeadline(const CancelAtDeadline&) = delete;
  CancelAtDeadline& operator=(const CancelAtDeadline&) = delete;

  GCancellable* get() const { return cancellable_.get(); }

 private:
  std::unique_ptr<GCancellable, UnrefObject> cancellable_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread watcher_;  // last: starts once the rest is in place
};

// One look's calls on its own connection, each bounded by what is left of the deadline.
struct Asker {
  GDBusConnection* bus;
  GCancellable* cancellable;
  Clock::time_point deadline;

  // Calls `method` and returns its reply, or why there is none. Never starts
  // a service that is not running.
  Expected<Variant> call(const char* destination, const char* path, const char* interface,
                         const char* method, GVariant* parameters, const char* replyType) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
      return Failure{"the look's time is up"};
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, destination, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(std::min<std::int64_t>(left.count(), G_MAXINT)),
        cancellable, &error);
    if (reply == nullptr) return failureOf(error);
    return Variant(reply);
  }

  Expected<Variant> firewalld(const char* interface, const char* method, GVariant* parameters,
                              const char* replyType) const {
    return call(kFirewalldName, kFirewalldPath, interface, method, parameters, replyType);
  }
};

std::vector<std::string> strings(GVariant* array) {
  std::vector<std::string> result;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  const gchar* text = nullptr;
  while (g_variant_iter_next(&iter, "&s", &text)) result.emplace_back(text);
  return result;
}

// The single string of a reply "(s)".
std::string onlyString(const Variant& reply) {
  const gchar* text = nullptr;
  g_variant_get(reply.get(), "(&s)", &text);
  return text;
}

// The zone's target, services and ports, from its runtime settings.
Expected<FirewalldZone> readZone(const Asker& ask, const std::string& name) {
  auto reply = ask.firewalld(kZoneInterface, "getZoneSettings2", g_variant_new("(s)", name.c_str()), "(a{sv})");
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

// What firewalld answers, in the order that matters most to a hint; stops at
// the first call left unanswered, keeping what came before.
FirewalldState readState(const Asker& ask, const std::vector<std::string>& interfaceNames) {
  FirewalldState state;
  if (auto services = ask.firewalld(kFirewalldName, "listServices", nullptr, "(as)")) {
    const Variant list(g_variant_get_child_value(services.value().get(), 0));
    const auto names = strings(list.get());
    state.serviceKnown = std::ranges::find(names, kServiceName) != names.end();
  }
  auto defaultZone = ask.firewalld(kFirewalldName, "getDefaultZone", nullptr, "(s)");
  if (!defaultZone) return state;
  state.defaultZone = onlyString(defaultZone.value());
  for (const auto& name : interfaceNames) {
    if (state.zoneOfInterface.contains(name)) continue;
    auto zone = ask.firewalld(kZoneInterface, "getZoneOfInterface", g_variant_new("(s)", name.c_str()), "(s)");
    if (!zone) return state;
    state.zoneOfInterface[name] = onlyString(zone.value());
  }
  std::vector<std::string> names{state.defaultZone};
  for (const auto& [interface, zone] : state.zoneOfInterface) {
    if (!zone.empty() && std::ranges::find(names, zone) == names.end()) names.push_back(zone);
  }
  for (const auto& name : names) {
    auto zone = readZone(ask, name);
    if (!zone) return state;
    state.zones.push_back(std::move(zone.value()));
  }
  return state;
}

}  // namespace

Expected<std::optional<FirewalldState>> readFirewalld(const std::vector<std::string>& interfaceNames,
                                                      Clock::time_point deadline) {
  const CancelAtDeadline cancel(deadline);
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, cancel.get(), &error);
  if (address == nullptr) return failureOf(error);
  // A connection of its own, closed when the look is over; the shared one
  // would stay open for the rest of the run.
  Connection bus(g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel.get(), &error));
  g_free(address);
  if (!bus) return failureOf(error);
  const Asker ask{bus.get(), cancel.get(), deadline};

  auto owner = ask.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameHasOwner", g_variant_new("(s)", kFirewalldName), "(b)");
  if (!owner) {
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return owner.failure();
  }
  gboolean running = FALSE;
  g_variant_get(owner.value().get(), "(b)", &running);
  std::optional<FirewalldState> state;
  if (running) state = readState(ask, interfaceNames);
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  return state;
}

}  // namespace scanner
