#include "diagnosis/local_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "system/unique_fd.h"

namespace scanner {

ProbeSender systemProbeSender() {
  auto socket = std::make_shared<UniqueFd>(openUdpSocket());
  return [socket](const Ipv4Address& address) -> int {
    if (!socket->valid()) return errno;
    const int on = 1;
    if (::setsockopt(socket->get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return errno;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kDiscardPort);
    std::memcpy(&target.sin_addr.s_addr, address.bytes.data(), 4);
    const char probe = 0;
    if (::sendto(socket->get(), &probe, 1, 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target) < 0) {
      return errno;
    }
    return 0;
  };
}

}  // namespace scanner
