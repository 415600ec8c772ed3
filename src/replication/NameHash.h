#pragma once
// The one 32-bit string hash of the protocol: object name paths, component, property and method names
// and certificate texts are all named by it, so client and server must compute it alike.
//
// Over the text's UTF-16 code units, alternately fed to two lanes seeded 5381 (lane = lane * 33 XOR
// unit); a unit 0 ends the text. The result is lane1 + lane2 * 1566083941, modulo 2^32, read as signed.

#include <cstdint>
#include <string_view>

// UTF-8 text, taken as the UTF-16 code units it decodes to; a malformed byte counts as U+FFFD.
int32_t NameHash(std::string_view utf8);
int32_t NameHash(std::u16string_view utf16);
