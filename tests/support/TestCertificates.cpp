/*
 * Builds the keys and certificates of a small test PKI in memory with OpenSSL and returns them as
 * PEM text. MakeTestPki creates two authorities, then a server certificate issued by the first.
 * Each certificate goes through the same order: MakeCertificate fills in the basic fields,
 * AddExtension adds the extensions, and X509_sign comes last because the signature covers
 * everything before it. Check turns an OpenSSL failure into an exception, and the smart pointers
 * free what was built up to then.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace test_support {
namespace {

// Takes the free function as a template argument, so the deleter has no state and the smart
// pointer stays the size of a raw one.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Long enough for any test run and past the dev server's week of renewal margin, short enough to be
// plainly a test certificate.
constexpr long kValiditySeconds = 30L * 24 * 3600;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + " failed");
}

KeyPtr MakeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Gives the extension parser both certificates: "hash" is computed from the subject's key, and
  // "keyid" is taken from the issuer.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  const int added = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so this one is still ours. It is freed before the check, so that a
  // throw does not leak it.
  X509_EXTENSION_free(ext);
  Check(added == 1, "adding extension");
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is null.
CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, long serial, X509* issuer) {
  CertPtr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  Check(X509_set_version(cert.get(), 2) == 1, "version");
  Check(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1, "serial");
  // Back-dated a minute so a peer whose clock lags slightly still accepts it.
  Check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) != nullptr, "notBefore");
  Check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr, "notAfter");
  Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
        "common name");
  // A self-signed certificate takes its issuer name from its own subject, so the subject must be
  // filled in before this point.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
  // Still unsigned: the caller adds the extensions and then signs with the issuer's key.
  return cert;
}

std::string ToPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "writing certificate");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The memory belongs to the BIO and goes away with it, so the text is copied out, using the size
  // because the data is not null-terminated.
  return std::string(data, static_cast<size_t>(size));
}

std::string ToPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

struct Authority {
  KeyPtr key;
  CertPtr cert;
};

Authority MakeAuthority(const std::string& commonName, long serial) {
  // The key comes first because the certificate is made from it and later signed with it.
  Authority ca{MakeKey(), nullptr};
  ca.cert = MakeCertificate(ca.key.get(), commonName, serial, nullptr);
  AddExtension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Needed before any certificate is issued from this authority: the server certificate's
  // "keyid:always" copies this identifier and fails without it.
  AddExtension(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing CA");
  return ca;
}

}  // namespace

TestPki MakeTestPki(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                    const std::string& commonName) {
  const Authority ca = MakeAuthority("Vantrel Test CA", 1);
  const Authority other = MakeAuthority("Vantrel Unrelated Test CA", 2);

  KeyPtr serverKey = MakeKey();
  const std::string subject = !commonName.empty() ? commonName
                              : !dnsNames.empty() ? dnsNames.front()
                                                  : (!ipAddresses.empty() ? ipAddresses.front() : "server");
  CertPtr server = MakeCertificate(serverKey.get(), subject, 3, ca.cert.get());
  AddExtension(server.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.get(), ca.cert.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(server.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(server.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
  std::string altNames;
  for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
  for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
  if (!altNames.empty()) AddExtension(server.get(), ca.cert.get(), NID_subject_alt_name, altNames);
  Check(X509_sign(server.get(), ca.key.get(), EVP_sha256()) > 0, "signing server certificate");

  TestPki pki;
  pki.caPem = ToPem(ca.cert.get());
  pki.caKeyPem = ToPem(ca.key.get());
  // No intermediates; the root stays out of the chain as a peer must already hold it.
  pki.serverChainPem = ToPem(server.get());
  pki.serverKeyPem = ToPem(serverKey.get());
  pki.otherCaPem = ToPem(other.cert.get());
  return pki;
}

}  // namespace test_support
