#include "discovery/port_holder.h"

#include <gtest/gtest.h>

#include "discovery/sync_socket.h"

namespace scanner {
namespace {

TEST(HolderClause, NamesAnotherScannerOrTheProgramAndItsProcess) {
  struct Case {
    PortHolder holder;
    const char* words;
  };
  for (const Case& c : {
           Case{{1234, "halcyonix-scann", true},
                " (another Halcyonix Scanner, process 1234, is already scanning)"},
           Case{{77, "nc", false}, " (held by nc, process 77)"},
           Case{{77, "", false}, " (held by process 77)"},
           // A name is the program's own choice: shown in its display form.
           Case{{9, "evil\n\u202Eexe", false}, " (held by evil\u240Aexe, process 9)"},
       }) {
    EXPECT_EQ(holderClause(c.holder), c.words) << c.holder.name;
  }
}

TEST(UdpSocketInodes, FindsTheSocketsBoundToThePortInProcNetUdp) {
  const char* udp =
      "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode ref pointer drops\n"
      "  113: 00000000:974D 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 "
      "4242 2 0000000000000000 0\n"
      "  114: 0100007F:974E 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 "
      "4243 2 0000000000000000 0\n"
      "  115: 0100007F:974D 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
      "0 2 0000000000000000 0\n"
      "  116: 0100007F:974D 0500007F:1234 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "99 2 0000000000000000 0\n";
  const char* udp6 =
      "  sl  local_address                         remote_address                        st "
      "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
      "   3: 00000000000000000000000000000000:974D 00000000000000000000000000000000:0000 07 "
      "00000000:00000000 00:00000000 00000000  1000        0 5151 2 0000000000000000 0\n";
  struct Case {
    const char* table;
    std::uint16_t port;
    std::vector<std::uint64_t> inodes;
  };
  for (const Case& c : {
           Case{udp, kSyncPort, {4242, 99}},  // an inode of 0 is a socket on its way out
           Case{udp, 38734, {4243}},
           Case{udp, 53, {}},
           Case{udp6, kSyncPort, {5151}},
           Case{"", kSyncPort, {}},
           Case{"garbage\n  1: 0100007F:ZZZZ x 07 a b c d e f\n", kSyncPort, {}},
       }) {
    EXPECT_EQ(udpSocketInodes(c.table, c.port), c.inodes) << c.table;
  }
}

TEST(UdpPortHolder, IsThisProgramForItsOwnSocket) {
  auto socket = SyncSocket::open(0, Ipv4Address{{127, 0, 0, 1}});
  ASSERT_TRUE(socket.ok()) << socket.failure().text;
  const auto holder = udpPortHolder(socket->port());
  // Wine's table gives no owner (0), which the documentation allows.
  if (!holder) GTEST_SKIP() << "the system names no owner of the port";
  EXPECT_EQ(holder->pid, ownProcessId());
  EXPECT_TRUE(holder->sameProgram);
  EXPECT_NE(holder->name.find("discovery_tests"), std::string::npos) << holder->name;
}

}  // namespace
}  // namespace scanner
