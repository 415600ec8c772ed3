#pragma once
// The dev server's own certificate authority and server certificate, kept in its data folder so a
// client that cached the CA keeps trusting the server across restarts.
//
// Files: ca.pem, ca.key (so the CA can sign again), server.pem, server.key. Both keys are created
// with mode 0600 and are never readable by others, not even while being written.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace devserver {

enum class CertificateOrigin {
  Loaded,       // the files of an earlier start were usable as they were
  Created,      // none existed
  Regenerated,  // they existed but were unusable or named another server (see `regenerateReason`)
};

struct ServerCertificates {
  std::filesystem::path caPath;
  std::string caPem;           // white space trimmed at both ends: the text the hub serves and clients hash
  std::string serverChainPem;  // the server certificate (signed directly by the CA)
  std::string serverKeyPem;
  int32_t caHash = 0;  // NameHash of caPem, the value a server list publishes as "caHashUDP"
  CertificateOrigin origin = CertificateOrigin::Loaded;
  std::string regenerateReason;
};

struct CertificateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Empty when `commonName` may name a dev server; otherwise why not. A name starting "127.0." or
// containing "-dev-" would be dropped by the client's server-list filter, and an empty one names nothing.
std::string CommonNameProblem(const std::string& commonName);

// Loads the certificates from `dataDir` (created when missing), or makes new ones for `commonName` (a DNS
// entry) and the IP address 127.0.0.1. A server certificate that carries the name only in its subject is
// served as found, with a warning (clients refuse it). Throws CertificateError for a refused common
// name or when the files cannot be written.
ServerCertificates LoadOrCreateCertificates(const std::filesystem::path& dataDir, const std::string& commonName);

}  // namespace devserver
