#include "diagnosis/interfaces.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "system/system_dll.h"

namespace scanner {

namespace {

Ipv4Address fromSockaddr(const SOCKADDR* address) {
  Ipv4Address result;
  const auto* ipv4 = reinterpret_cast<const SOCKADDR_IN*>(address);
  std::memcpy(result.bytes.data(), &ipv4->sin_addr.s_addr, 4);  // network order: first byte first
  return result;
}

// The subnet's broadcast address: the address with every host bit set.
Ipv4Address broadcastOf(const Ipv4Address& address, unsigned prefixLength) {
  Ipv4Address result = address;
  for (unsigned bit = prefixLength; bit < 32; ++bit) {
    result.bytes[bit / 8] = static_cast<std::uint8_t>(result.bytes[bit / 8] | (0x80u >> (bit % 8)));
  }
  return result;
}

}  // namespace

Expected<std::vector<NetworkInterface>> ipv4Interfaces() {
  // From System32's IP Helper, which is not a KnownDLL (system/system_dll.h).
  static const auto getAdaptersAddresses =
      systemFunction<decltype(::GetAdaptersAddresses)>(L"iphlpapi.dll", "GetAdaptersAddresses");
  if (getAdaptersAddresses == nullptr) return Failure{"the IP Helper (iphlpapi.dll) is missing"};
  // The documented way: start with 15 KB and grow to what the call asks for.
  ULONG size = 15 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = getAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result == ERROR_NO_DATA) return std::vector<NetworkInterface>{};
  if (result != NO_ERROR) return Failure{errorText(static_cast<int>(result))};
  std::vector<NetworkInterface> interfaces;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      if (unicast->Address.lpSockaddr->sa_family != AF_INET) continue;
      NetworkInterface found;  // not "interface": a macro of the Windows headers
      found.name = adapter->AdapterName;
      found.address = fromSockaddr(unicast->Address.lpSockaddr);
      found.up = adapter->OperStatus == IfOperStatusUp;
      found.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
      if (!found.loopback) {
        found.broadcast = broadcastOf(found.address, unicast->OnLinkPrefixLength);
      }
      interfaces.push_back(std::move(found));
    }
  }
  return interfaces;
}

}  // namespace scanner
