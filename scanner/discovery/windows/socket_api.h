// The sockets API as Winsock 2 spells it, for the sync socket's code that is
// the same on every system (sync_socket.cpp). The build puts this folder or
// discovery/posix on the include path.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace scanner {

using SocketHandle = SOCKET;
using SocketLength = int;

// Why the last socket call on this thread failed.
inline int lastSocketError() { return ::WSAGetLastError(); }
// The error of a bind to a port that another socket holds.
inline constexpr int kAddressInUse = WSAEADDRINUSE;

}  // namespace scanner
