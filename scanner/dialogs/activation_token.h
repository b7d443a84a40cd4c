// What lets a program that the user asked for come to the front: the
// desktop's activation token, taken as the user answered, and the environment
// variable that hands it to that program. The dialog backends of desktops
// whose URL opener is a command (GTK, the macOS helpers) implement it.
#pragma once

#include <optional>
#include <string>

namespace scanner::dialogs {

struct ActivationToken {
  std::string variable;  // the environment variable that carries it
  std::string value;     // the token
};

// The token the desktop gave for a program started on the user's last "OK"
// in a question (an ask() that returned true), to pass in that program's
// environment; nothing when there was no such answer or the desktop gives no
// token. From any thread.
std::optional<ActivationToken> activationToken();

}  // namespace scanner::dialogs
