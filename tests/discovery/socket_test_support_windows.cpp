#include "discovery/socket_test_support.h"

#include <winsock2.h>

namespace scanner {

std::optional<Failure> sendDatagram(const SyncSocket& from, std::uint16_t port,
                                    const std::string& payload) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = ::htons(port);
  to.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  if (::sendto(static_cast<SOCKET>(from.native()), payload.data(),
               static_cast<int>(payload.size()), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) != static_cast<int>(payload.size())) {
    return Failure{"sendto: " + errorText(::WSAGetLastError())};
  }
  return std::nullopt;
}

Ipv4Address loopbackSource(Ipv4Address bound) {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  return wine ? Ipv4Address{{127, 0, 0, 1}} : bound;
}

// The socket's reads wait on events, with no time limit to set.
std::string addressInUseText() { return errorText(WSAEADDRINUSE); }

bool isInheritable(const SyncSocket& socket) {
  DWORD flags = 0;
  return ::GetHandleInformation(reinterpret_cast<HANDLE>(socket.native()), &flags) &&
         (flags & HANDLE_FLAG_INHERIT) != 0;
}

}  // namespace scanner
