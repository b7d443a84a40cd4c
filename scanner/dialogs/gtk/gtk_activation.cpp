#include "dialogs/gtk/gtk_activation.h"

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <utility>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace scanner::dialogs {

namespace {

struct UnrefObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The variable that hands `display`'s tokens to a program, or null for a
// display without them.
const char* tokenVariable(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) return "XDG_ACTIVATION_TOKEN";
#endif
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) return "DESKTOP_STARTUP_ID";
#endif
  (void)display;
  return nullptr;
}

// The program the token is for: the user's browser for http, whose name and
// window class the X11 startup notice carries; else the URL opener, which
// starts it.
std::unique_ptr<GAppInfo, UnrefObject> browser() {
  if (GAppInfo* registered = g_app_info_get_default_for_uri_scheme("http")) {
    return std::unique_ptr<GAppInfo, UnrefObject>(registered);
  }
  return std::unique_ptr<GAppInfo, UnrefObject>(g_app_info_create_from_commandline(
      "xdg-open", "Web Browser", G_APP_INFO_CREATE_SUPPORTS_STARTUP_NOTIFICATION, nullptr));
}

std::mutex keptMutex;
std::optional<ActivationToken> kept;

}  // namespace

std::optional<ActivationToken> requestActivationToken(GdkDisplay* display) {
  const char* variable = tokenVariable(display);
  if (variable == nullptr) return std::nullopt;
  const auto program = browser();
  if (!program) return std::nullopt;
  const std::unique_ptr<GdkAppLaunchContext, UnrefObject> context(
      gdk_display_get_app_launch_context(display));
  gchar* token = g_app_launch_context_get_startup_notify_id(G_APP_LAUNCH_CONTEXT(context.get()),
                                                            program.get(), nullptr);
  if (token == nullptr) return std::nullopt;
  ActivationToken result{variable, token};
  g_free(token);
  if (result.value.empty()) return std::nullopt;
  return result;
}

void keepActivationToken(std::optional<ActivationToken> token) {
  std::lock_guard lock(keptMutex);
  kept = std::move(token);
}

std::optional<ActivationToken> activationToken() {
  std::lock_guard lock(keptMutex);
  return kept;
}

}  // namespace scanner::dialogs
