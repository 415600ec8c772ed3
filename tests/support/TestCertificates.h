#pragma once
// A throw-away PKI for TLS and DTLS tests, made in-process: a CA, a server certificate it signed with
// the given subjectAltName entries, and an unrelated second CA for "wrong authority" cases. EC P-256
// keys keep the chains small enough for a handshake flight to fit in one datagram.

#include <string>
#include <vector>

namespace test_support {

struct TestPki {
  std::string caPem;           // the CA that signed the server certificate
  std::string caKeyPem;        // its private key, for tests that hand a whole CA to a server
  std::string serverChainPem;  // the server certificate (signed directly by caPem)
  std::string serverKeyPem;    // the server's private key (PKCS#8, unencrypted)
  std::string otherCaPem;      // a CA that signed nothing here
};

// `dnsNames` become DNS entries and `ipAddresses` (IPv4 literals) IP entries of the server certificate.
// Its subject's common name is `commonName`, or when that is empty the first DNS name, else the first
// address. Throws std::runtime_error when OpenSSL fails.
TestPki MakeTestPki(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                    const std::string& commonName = {});

}  // namespace test_support
