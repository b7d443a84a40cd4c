// The holder of a UDP port on Windows: the owning process that the IPv4 UDP
// table gives with each endpoint (GetExtendedUdpTable, UDP_TABLE_OWNER_PID;
// 0 when the system does not know it), its program's path where this user
// may query it, and whether that is the same file as ours.

#include "discovery/port_holder.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <optional>
#include <tuple>
#include <vector>

#include "system/system_dll.h"
#include "system/unique_handle.h"
#include "system/wide_text.h"

namespace scanner {

namespace {

// The full path of process `pid`'s program, or empty where it may not be queried.
std::wstring programPath(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD length = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process, 0, path.data(), &length)) return {};
  path.resize(length);
  return path;
}

// The file's identity: its volume and index (BY_HANDLE_FILE_INFORMATION), or
// nothing when it cannot be opened.
std::optional<std::tuple<DWORD, DWORD, DWORD>> fileIdentity(const std::wstring& path) {
  // No access asked for: reading the file's attributes needs none.
  const UniqueHandle file(::CreateFileW(path.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return std::tuple{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

std::uint64_t ownProcessId() { return ::GetCurrentProcessId(); }

std::optional<PortHolder> udpPortHolder(std::uint16_t port) {
  // From System32's IP Helper, which is not a KnownDLL (system/system_dll.h).
  static const auto getExtendedUdpTable =
      systemFunction<decltype(::GetExtendedUdpTable)>(L"iphlpapi.dll", "GetExtendedUdpTable");
  if (getExtendedUdpTable == nullptr) return std::nullopt;
  std::vector<unsigned char> buffer;
  ULONG size = 0;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the two calls: ask again with the new size.
  for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size);
    result = getExtendedUdpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET,
                                 UDP_TABLE_OWNER_PID, 0);
  }
  if (result != NO_ERROR || buffer.size() < sizeof(MIB_UDPTABLE_OWNER_PID)) return std::nullopt;
  const auto* table = reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(buffer.data());
  DWORD pid = 0;
  for (DWORD row = 0; row < table->dwNumEntries && pid == 0; ++row) {
    if (ntohs(static_cast<u_short>(table->table[row].dwLocalPort)) == port) {
      pid = table->table[row].dwOwningPid;
    }
  }
  if (pid == 0) return std::nullopt;

  PortHolder holder{.pid = pid};
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.valid()) return holder;  // another user's, or the system's: the number alone
  const std::wstring path = programPath(process.get());
  if (path.empty()) return holder;
  holder.name = narrow(path.substr(path.find_last_of(L"\\/") + 1));
  const auto theirs = fileIdentity(path);
  const auto ours = fileIdentity(programPath(::GetCurrentProcess()));
  holder.sameProgram = theirs && ours && *theirs == *ours;
  return holder;
}

}  // namespace scanner
