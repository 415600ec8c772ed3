#pragma once
// The protocol inspector's commands, kept apart from option parsing so they can be called directly.
// Each writes its result lines to `out`, a reason to `err` on failure, and returns the exit code:
// 0 on success, UsageError for an unknown function, a bad number or a bad JSON document.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "wire/DecodeServer.h"

class WireCommands final {
 public:
  WireCommands() = delete;

  static constexpr int UsageError = 2;

  // One line per text: its NameHash as a signed decimal.
  static int Hash(const std::vector<std::string>& texts, std::ostream& out, std::ostream& err);
  // arguments: the code (decimal or 0x hex) then the decoder's further parameters; prints the float
  // with nine significant digits, enough to tell every float apart.
  static int Unpack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
  // arguments: the value then the encoder's further parameters; prints the integer code.
  static int Pack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                  std::ostream& err);

  // VersionToUInt of the text, as a decimal.
  static int Version(const std::string& text, std::ostream& out, std::ostream& err);
  // The hello / client state packet the client writes for the state the JSON object describes, as one
  // line of lower-case hex. A bad document, a wrong type or an unknown key is a UsageError.
  static int EncodeHello(const std::string& json, std::ostream& out, std::ostream& err);
  static int EncodeClientState(const std::string& json, std::ostream& out, std::ostream& err);
  // Server packets from `in`, one hex line each, through the client's receiver; one JSON object per line
  // on `out` (see DecodeServer.h). The tuning settings and world box are put back afterwards.
  static int DecodeServer(const DecodeServerOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

  // The names the two commands accept, in a stable order, for help texts.
  static std::vector<std::string> DecoderNames();
  static std::vector<std::string> EncoderNames();
};
