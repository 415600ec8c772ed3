#pragma once
// How the two secure client kinds (DTLS and secure WebSocket) check the server certificate's name, and
// the words a refused certificate is reported in, so both transports check and report alike.

#include <openssl/types.h>

#include <string>

namespace engine::transport {

// Makes the handshake on `ssl` require `name`: an IP subjectAltName when it is an IPv4 literal, a DNS
// subjectAltName otherwise (also sent as SNI, so a server with several certificates picks the right
// one). The subject's common name never counts. False for an empty name, one with a NUL, or one
// OpenSSL will not take.
bool RequireServerName(SSL* ssl, const std::string& name);

// "certificate refused: " and OpenSSL's text for why the server certificate on `ssl` failed
// verification; empty when it passed.
std::string CertificateRefusal(const SSL* ssl);

}  // namespace engine::transport
