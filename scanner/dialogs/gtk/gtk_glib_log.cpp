#include "dialogs/gtk/gtk_glib_log.h"

#include <glib.h>

#include <cstring>
#include <string>

#include "dialogs/gtk/gtk_display_loss.h"

namespace scanner::dialogs {

namespace {

constexpr bool kWriteWarnings = SCANNER_GLIB_WARNINGS;

bool isWarning(GLogLevelFlags level) {
  return (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0;
}

bool isFatal(GLogLevelFlags level) {
  return (level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0;
}

// Never returns: GLib would trap or abort once its handler has returned.
[[noreturn]] void fatalMessage(const std::string& domain, const std::string& message) {
  std::string text = message.empty() ? "a fatal error in GLib" : message;
  if (!domain.empty()) text = domain + ": " + text;
  breakDown(std::move(text));
}

// A field's value as text: GLib gives a string's length as -1.
std::string fieldText(const GLogField& field) {
  const char* value = static_cast<const char*>(field.value);
  if (value == nullptr) return {};
  return field.length < 0 ? std::string(value) : std::string(value, static_cast<std::size_t>(field.length));
}

GLogWriterOutput writeLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (!isFatal(level)) {
    if (kWriteWarnings && isWarning(level)) {
      return g_log_writer_standard_streams(level, fields, count, nullptr);
    }
    return G_LOG_WRITER_HANDLED;
  }
  std::string domain;
  std::string message;
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = fieldText(fields[i]);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = fieldText(fields[i]);
  }
  fatalMessage(domain, message);
}

// Messages logged with the older g_log() call, which GLib hands here first.
void writeOldStyleLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (isFatal(level)) fatalMessage(domain != nullptr ? domain : "", message != nullptr ? message : "");
  // GLib's own handler passes it on to the writer above.
  if (kWriteWarnings && isWarning(level)) g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void routeGLibLog() {
  g_log_set_writer_func(writeLog, nullptr, nullptr);
  g_log_set_default_handler(writeOldStyleLog, nullptr);
  // GLib's own console lines (a GIO module it cannot load, for one).
  g_set_printerr_handler([](const gchar*) {});
  g_set_print_handler([](const gchar*) {});
}

}  // namespace scanner::dialogs
