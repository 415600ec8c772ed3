#include "platform/transport/ServerNameCheck.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace engine::transport {

bool RequireServerName(SSL* ssl, const std::string& name) {
  // OpenSSL reads a C string: "name\0.evil" would be checked as "name".
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  in_addr address{};
  if (inet_pton(AF_INET, name.c_str(), &address) == 1) {
    return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) == 1;
  }
  // Without NEVER_CHECK_SUBJECT OpenSSL falls back to the common name when the certificate has no DNS
  // entry, so a certificate naming only an address would pass for any host name in its subject.
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  // SSL_set_tlsext_host_name spelled out: the macro's C cast trips our warnings.
  return SSL_set1_host(ssl, name.c_str()) == 1 &&
         SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(name.c_str())) == 1;
}

std::string CertificateRefusal(const SSL* ssl) {
  const long result = SSL_get_verify_result(ssl);
  if (result == X509_V_OK) return {};
  return std::string("certificate refused: ") + X509_verify_cert_error_string(result);
}

}  // namespace engine::transport
