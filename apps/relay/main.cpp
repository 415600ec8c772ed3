// vantrel-relay: sits between clients and a dev server on loopback and gives their traffic a bad network,
// both ways; the soak (scripts/soak) runs it. Exit codes: 0 after SIGINT or SIGTERM, 2 for bad options, 1
// when the ports cannot be had.

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

#include "relay/RelayBlock.h"

namespace {

// Set in the signal handler and handed to the relay's Run. A handler can interrupt the program at
// any instruction, so it does nothing but store this flag; printing and cleanup stay in main.
std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
  uint16_t target = 0;
  uint16_t port = 0;
  double lossPercent = 0;
  double duplicatePercent = 0;
  RelayConditions conditions;
  uint32_t seed = 1;
  CLI::App app{
      "vantrel-relay: relays a dev server's four ports (UDP, DTLS, WebSocket, secure WebSocket) on four "
      "consecutive ports of its own, with loss, duplication, delay and jitter both ways. Datagrams are "
      "dropped, sent twice and reordered by the jitter; the streams keep their bytes and order and are "
      "delayed, jittered and stalled instead of losing.\n"
      "Prints one line \"ready port=P\" once it listens; on SIGINT or SIGTERM one line per transport with "
      "what it did, then exits."};
  // The relay uses four consecutive ports, so the highest base is 65532, whose block ends at
  // 65535. Port 0 is refused here but allowed for the relay's own base.
  app.add_option("--to", target, "The server's base port")->required()->check(CLI::Range(1, 0xFFFF - 3));
  app.add_option("--port", port, "The relay's base port; 0 picks a free block of four")
      ->capture_default_str()
      ->check(CLI::Range(0, 0xFFFF - 3));
  app.add_option("--loss", lossPercent,
                 "Percent of datagrams dropped, each way; on the streams, percent of reads that stall for "
                 "200 ms, as a resent segment does")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--dup", duplicatePercent, "Percent of datagrams sent twice")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--delay", conditions.delayMs, "Milliseconds every datagram and read is held back, each way")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 10000.0));
  app.add_option("--jitter", conditions.jitterMs, "Extra milliseconds of delay, drawn for each datagram and read")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 10000.0));
  app.add_option("--seed", seed, "Seed of the draws, so a run can be repeated")->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as a ParseError too. Its exit prints the help or the error and returns
    // 0 for help, so that code is kept and the library's various error codes all become 2.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // The options are percentages and the conditions are fractions: --loss 2.5 becomes 0.025. This
  // has to happen before the conditions are handed to the relay below.
  conditions.loss = lossPercent / 100;
  conditions.duplicate = duplicatePercent / 100;

  try {
    RelayBlock relays(port, target, conditions, seed);
    // The handlers are in place before the ready line is printed, so a script that waits for that
    // line can send SIGTERM and still get the summary.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The printed port comes from the relay and not from the option, which may be 0. std::endl
    // flushes, so a reader on a pipe sees the line while Run is still going.
    std::cout << "ready port=" << relays.port() << std::endl;
    relays.Run(stopRequested);
    for (const std::string& line : relays.Summary()) std::cout << line << "\n";
    std::cout.flush();
  } catch (const std::runtime_error& e) {
    std::cerr << "vantrel-relay: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
