// vantrel-wire: the protocol inspector. Parses the command line and runs one of the wire commands.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "wire/WireCommands.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vantrel-wire: the protocol inspector (name hashes and the packed wire numbers)"};
  app.require_subcommand(1);

  std::vector<std::string> texts;
  CLI::App* hash = app.add_subcommand("hash", "Print the name hash of each TEXT, one signed decimal per line");
  hash->add_option("TEXT", texts, "Texts to hash (UTF-8)")->required();

  std::string decoder;
  std::vector<std::string> decodeArguments;
  CLI::App* unpack = app.add_subcommand("unpack", "Decode a packed CODE with a decoder, printed with 9 digits");
  unpack->add_option("FUNC", decoder, "Decoder: " + Joined(WireCommands::DecoderNames()))->required();
  unpack->add_option("CODE ARGS", decodeArguments, "The code (decimal or 0x hex), then the decoder's parameters");

  std::string encoder;
  std::vector<std::string> encodeArguments;
  CLI::App* pack = app.add_subcommand("pack", "Encode a VALUE with an encoder and print the integer code");
  pack->add_option("FUNC", encoder, "Encoder: " + Joined(WireCommands::EncoderNames()))->required();
  pack->add_option("VALUE ARGS", encodeArguments, "The value, then the encoder's parameters");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : WireCommands::UsageError;
  }

  if (*hash) return WireCommands::Hash(texts, std::cout, std::cerr);
  if (*unpack) return WireCommands::Unpack(decoder, decodeArguments, std::cout, std::cerr);
  return WireCommands::Pack(encoder, encodeArguments, std::cout, std::cerr);
}
