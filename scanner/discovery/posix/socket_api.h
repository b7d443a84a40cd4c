// The sockets API as POSIX systems spell it, for the sync socket's code that
// is the same on every system (sync_socket.cpp). The build puts this folder
// or discovery/windows on the include path.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace scanner {

using SocketHandle = int;  // a descriptor
using SocketLength = socklen_t;

// Why the last socket call on this thread failed.
inline int lastSocketError() { return errno; }
// The error of a bind to a port that another socket holds.
inline constexpr int kAddressInUse = EADDRINUSE;

}  // namespace scanner
