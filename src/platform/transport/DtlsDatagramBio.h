#pragma once
// An OpenSSL BIO that keeps datagram boundaries: OpenSSL reads one whole datagram per read and every
// write it makes becomes one outgoing datagram. (A memory BIO is a byte stream and would merge them.)

#include <openssl/bio.h>

#include <cstdint>
#include <vector>

namespace engine::transport {

struct DtlsDatagrams {
  std::vector<uint8_t> incoming;  // the datagram OpenSSL reads next
  bool hasIncoming = false;
  std::vector<std::vector<uint8_t>> outgoing;  // what OpenSSL wrote, one entry per datagram
};

// A BIO over `queue`, which must outlive it. One reference for the caller (SSL_set_bio takes it).
BIO* NewDtlsDatagramBio(DtlsDatagrams* queue);

}  // namespace engine::transport
