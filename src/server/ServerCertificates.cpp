#include "server/ServerCertificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/services/Debug.h"
#include "replication/NameHash.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

// Turns an OpenSSL free function into a stateless deleter, so each handle below is released on
// every path, including when Check throws.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

constexpr const char* kCaCertFile = "ca.pem";
constexpr const char* kCaKeyFile = "ca.key";
constexpr const char* kServerCertFile = "server.pem";
constexpr const char* kServerKeyFile = "server.key";
// The address every dev server answers on; clients that connect by IPv4 literal check this IP entry.
constexpr const char* kLoopbackIp = "127.0.0.1";
// A dev CA outlives any checkout it is cached by; the server certificate is reissued by the same CA.
constexpr long kCaValiditySeconds = 10L * 365 * 24 * 3600;
constexpr long kServerValiditySeconds = 2L * 365 * 24 * 3600;
// A server certificate this close to its end is reissued at start rather than expire mid-session.
constexpr long kRenewBeforeSeconds = 7L * 24 * 3600;

// Reports the oldest queued error, usually the root cause, and empties the rest of the queue so
// they are not blamed on a later call.
std::string OpenSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Wraps the calls that build or write certificates. The text of `what` names the failed step in
// the exception.
void Check(bool ok, const char* what) {
  if (!ok) throw CertificateError(std::string("certificate creation: ") + what + " failed: " + OpenSslError());
}

// Strips whitespace at both ends only. It matters for the CA, whose hash is taken over the trimmed
// text: the newline that ends a PEM block would change the hash.
std::string Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// ---- files ------------------------------------------------------------------------------------------

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, whatever the cause; LoadPair reports it as
  // missing.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes through a temporary file in the same folder, renamed into place, so a crash never leaves a torn
// file. mkstemp creates it with mode 0600: a key is never readable by others, even before it is complete.
void WriteFileAtomically(const fs::path& path, const std::string& content, bool secret) {
  // "ca.key" becomes ".ca.key.XXXXXX" beside the target. It has to be the same folder because
  // rename cannot move a file across file systems.
  std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  // Replaces the X's in `pattern` with the name actually used, which the rename and unlink below
  // rely on.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw CertificateError("cannot create " + pattern + ": " + std::strerror(errno));
  // Certificates are opened up to 0644, since mkstemp left them at 0600; keys stay as they are.
  bool ok = secret || fchmod(fd, 0644) == 0;
  size_t written = 0;
  while (ok && written < content.size()) {
    // A write may take just part of the data, so the loop goes on from `written`. An interrupted
    // call is repeated, and a result of 0 counts as failure rather than looping forever.
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a power loss could leave the final name on
  // an incomplete file.
  ok = ok && fsync(fd) == 0;
  // Kept now because the close below may overwrite errno. When writing went well and the rename
  // failed, errno itself holds the reason.
  const int savedErrno = errno;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(pattern.c_str(), path.c_str()) == 0) return;
  const std::string reason = std::strerror(ok ? errno : savedErrno);
  unlink(pattern.c_str());
  throw CertificateError("cannot write " + path.string() + ": " + reason);
}

// A key that others could read is tightened rather than trusted as it is; the caller is told.
bool RestrictToOwner(const fs::path& path) {
  struct stat info {};
  // 077 covers all group and other permissions: 0640 leaves 040 and is tightened, 0600 leaves 0
  // and is not. A file that does not exist returns false, which is normal on a first run.
  if (stat(path.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return false;
  chmod(path.c_str(), 0600);
  engine::Debug::LogWarning("ServerCertificates: " + path.string() + " was readable by others; now 0600");
  return true;
}

// ---- OpenSSL objects --------------------------------------------------------------------------------

CertPtr ParseCertificate(const std::string& pem) {
  // The BIO reads straight from `pem` without copying, so the string must live until parsing is
  // done.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  CertPtr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // Text that is no certificate is an expected case shown by the null result, so its errors are
  // dropped before they can turn up in a later message.
  ERR_clear_error();
  return cert;
}

KeyPtr ParseKey(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  ERR_clear_error();
  return key;
}

std::string ToPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "writing certificate");
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the string has to be copied out before the BIO is
  // freed on return.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

std::string ToPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// EC P-256: small enough that a DTLS handshake flight with the chain fits one datagram.
KeyPtr MakeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation");
  return key;
}

// Adds one extension from OpenSSL's textual form, where a leading "critical," tells peers to
// reject the certificate if they do not understand it.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Key identifiers are computed from these two certificates, so the subject needs its public key,
  // and the issuer its subject key identifier, before the call.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  const int added = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so this one is freed in either case, and before Check, which may
  // throw.
  X509_EXTENSION_free(ext);
  Check(added == 1, "adding extension");
}

// Random serials, so a regenerated CA or certificate is never mistaken for an earlier one.
void SetRandomSerial(X509* cert) {
  BignumPtr serial(BN_new());
  // 63 bits keep the number positive and within 8 bytes.
  Check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
  Check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr, "serial");
}

// Builds everything but the extensions and the signature, which the callers add. A null issuer
// means the certificate is its own issuer.
CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName, long validitySeconds, X509* issuer) {
  CertPtr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  Check(X509_set_version(cert.get(), 2) == 1, "version");
  SetRandomSerial(cert.get());
  // Back-dated a minute so a peer whose clock lags slightly still accepts it.
  Check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) != nullptr, "notBefore");
  Check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), validitySeconds) != nullptr, "notAfter");
  Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  // The name belongs to the certificate and is edited in place, so it must not be freed here.
  X509_NAME* name = X509_get_subject_name(cert.get());
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
        "common name");
  X509* signer = issuer != nullptr ? issuer : cert.get();
  // Has to come after the subject is set: a self-signed certificate copies its issuer from its own
  // subject, which would still be empty.
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
  return cert;
}

struct KeyAndCert {
  KeyPtr key;
  CertPtr cert;
};

// Makes a self-signed CA. Signing comes last, because the signature covers all fields and
// extensions, and a later change would break it.
KeyAndCert MakeAuthority(const std::string& serverName) {
  KeyAndCert ca{MakeKey(), nullptr};
  ca.cert = NewCertificate(ca.key.get(), "Vantrel Dev Server CA (" + serverName + ")", kCaValiditySeconds, nullptr);
  // pathlen:0 lets this CA sign end certificates but no further CAs below it.
  AddExtension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Hash of the public key. The server certificate's authority key identifier is taken from it, so
  // leaving it out would make "keyid:always" fail.
  AddExtension(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing the CA");
  return ca;
}

// `commonName` has passed CommonNameProblem, so it cannot add entries to the name list.
KeyAndCert MakeServerCertificate(const KeyAndCert& ca, const std::string& commonName) {
  // Each reissue gets a new key as well; the old pair is replaced as a whole.
  KeyAndCert server{MakeKey(), nullptr};
  server.cert = NewCertificate(server.key.get(), commonName, kServerValiditySeconds, ca.cert.get());
  AddExtension(server.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.cert.get(), ca.cert.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(server.cert.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(server.cert.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
  AddExtension(server.cert.get(), ca.cert.get(), NID_subject_alt_name,
               "DNS:" + commonName + ",IP:" + std::string(kLoopbackIp));
  Check(X509_sign(server.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing the server certificate");
  return server;
}

// Empty when the pair is usable now and for a while; otherwise why not.
std::string ValidityProblem(X509* cert, long marginSeconds) {
  // The comparison gives 0 on a malformed date, so >= here and <= below also reject dates that
  // cannot be read.
  if (X509_cmp_current_time(X509_get0_notBefore(cert)) >= 0) return "is not valid yet";
  // With the 7-day margin, a certificate that ends in 6 days is reported and one that ends in 8
  // days passes.
  time_t soon = time(nullptr) + marginSeconds;
  if (X509_cmp_time(X509_get0_notAfter(cert), &soon) <= 0) return "expires or has expired";
  return {};
}

std::optional<KeyAndCert> LoadPair(const fs::path& certPath, const fs::path& keyPath, std::string& problem) {
  const auto certText = ReadFile(certPath);
  const auto keyText = ReadFile(keyPath);
  if (!certText || !keyText) {
    problem = "missing " + (certText ? keyPath : certPath).filename().string();
    return std::nullopt;
  }
  KeyAndCert pair{ParseKey(*keyText), ParseCertificate(*certText)};
  if (!pair.cert)
    problem = certPath.filename().string() + " is not a PEM certificate";
  else if (!pair.key)
    problem = keyPath.filename().string() + " is not a PEM private key";
  else if (X509_check_private_key(pair.cert.get(), pair.key.get()) != 1)
    problem = keyPath.filename().string() + " does not belong to " + certPath.filename().string();
  ERR_clear_error();
  if (!problem.empty()) return std::nullopt;
  return pair;
}

// Empty when `server` was signed by `ca` for `commonName` and 127.0.0.1 and is in date.
std::string ServerProblem(const KeyAndCert& ca, const KeyAndCert& server, const std::string& commonName) {
  std::string problem;
  if (X509_verify(server.cert.get(), X509_get0_pubkey(ca.cert.get())) != 1)
    problem = "was not signed by ca.pem";
  else if (X509_check_host(server.cert.get(), commonName.c_str(), commonName.size(), X509_CHECK_FLAG_NO_WILDCARDS,
                           nullptr) != 1)
    problem = "does not name \"" + commonName + "\"";
  else if (X509_check_ip_asc(server.cert.get(), kLoopbackIp, 0) != 1)
    problem = "does not carry the address " + std::string(kLoopbackIp);
  else
    problem = ValidityProblem(server.cert.get(), kRenewBeforeSeconds);
  ERR_clear_error();
  return problem.empty() ? problem : "server.pem " + problem;
}

// Accepted by ServerProblem, which lets OpenSSL fall back to the subject; clients never do.
bool NamedOnlyInSubject(X509* cert, const std::string& commonName) {
  const bool inAltNames =
      X509_check_host(cert, commonName.c_str(), commonName.size(),
                      X509_CHECK_FLAG_NO_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr) == 1;
  ERR_clear_error();
  return !inAltNames;
}

// A crash between the two writes leaves a new key beside an old certificate. The next start finds
// in LoadPair that they do not match and makes the pair again.
void WritePair(const fs::path& certPath, const fs::path& keyPath, const KeyAndCert& pair) {
  // The key first: a certificate on disk never points at a key that is not there yet.
  WriteFileAtomically(keyPath, ToPem(pair.key.get()), true);
  WriteFileAtomically(certPath, ToPem(pair.cert.get()), false);
}

}  // namespace

// Returns the reason a name cannot be used, or an empty string when it can. "box-1.local" passes,
// while "my_host" fails on the underscore.
std::string CommonNameProblem(const std::string& commonName) {
  if (commonName.empty()) return "the common name is empty";
  if (commonName.rfind("127.0.", 0) == 0)
    return "common name \"" + commonName + "\" starts with \"127.0.\"; clients skip such servers in the list";
  if (commonName.find("-dev-") != std::string::npos)
    return "common name \"" + commonName + "\" contains \"-dev-\"; clients skip such servers in the list";
  // A DNS name: it becomes a certificate name entry and a world-list value, where "," or spaces would
  // break the entry list or the columns.
  if (commonName.size() > 253) return "common name is longer than a DNS name may be";
  for (const char c : commonName) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return "common name \"" + commonName + "\" is not a DNS name (letters, digits, '-' and '.' only)";
  }
  return {};
}

ServerCertificates LoadOrCreateCertificates(const fs::path& dataDir, const std::string& commonName) {
  if (const std::string problem = CommonNameProblem(commonName); !problem.empty()) throw CertificateError(problem);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) throw CertificateError("cannot create the data folder " + dataDir.string() + ": " + ec.message());

  const fs::path caCertPath = dataDir / kCaCertFile, caKeyPath = dataDir / kCaKeyFile;
  const fs::path serverCertPath = dataDir / kServerCertFile, serverKeyPath = dataDir / kServerKeyFile;
  const bool anyExisted =
      fs::exists(caCertPath) || fs::exists(caKeyPath) || fs::exists(serverCertPath) || fs::exists(serverKeyPath);
  RestrictToOwner(caKeyPath);
  RestrictToOwner(serverKeyPath);

  ServerCertificates result;
  std::string caProblem;
  std::optional<KeyAndCert> ca = LoadPair(caCertPath, caKeyPath, caProblem);
  if (ca && X509_check_ca(ca->cert.get()) != 1) caProblem = "ca.pem is not a CA certificate";
  if (ca && caProblem.empty()) caProblem = ValidityProblem(ca->cert.get(), kRenewBeforeSeconds);
  if (!caProblem.empty()) {
    // A new CA invalidates every certificate it signed, so the server certificate goes with it.
    ca = MakeAuthority(commonName);
    WritePair(caCertPath, caKeyPath, *ca);
    result.regenerateReason = caProblem;
  }

  std::string serverProblem;
  std::optional<KeyAndCert> server;
  if (caProblem.empty()) {
    server = LoadPair(serverCertPath, serverKeyPath, serverProblem);
    if (server) serverProblem = ServerProblem(*ca, *server, commonName);
  }
  if (!caProblem.empty() || !serverProblem.empty()) {
    server = MakeServerCertificate(*ca, commonName);
    WritePair(serverCertPath, serverKeyPath, *server);
    if (result.regenerateReason.empty()) result.regenerateReason = serverProblem;
  } else if (NamedOnlyInSubject(server->cert.get(), commonName)) {
    // Served as found, so a server can present such a certificate; the warning explains the refusals.
    engine::Debug::LogWarning("ServerCertificates: server.pem names \"" + commonName +
                              "\" only in its subject, not as a DNS subjectAltName; clients will refuse it");
  }

  if (!anyExisted) {
    result.origin = CertificateOrigin::Created;
    result.regenerateReason.clear();
    engine::Debug::Log("ServerCertificates: created a CA and a certificate for " + commonName + " in " +
                       dataDir.string());
  } else if (!result.regenerateReason.empty()) {
    result.origin = CertificateOrigin::Regenerated;
    engine::Debug::LogWarning(
        "ServerCertificates: " + result.regenerateReason + "; made " +
        (caProblem.empty() ? "a new server certificate with the same CA" : "a new CA and server certificate") +
        " for " + commonName);
  }

  result.caPath = caCertPath;
  result.caPem = Trim(ToPem(ca->cert.get()));
  result.serverChainPem = ToPem(server->cert.get());
  result.serverKeyPem = ToPem(server->key.get());
  result.caHash = NameHash(result.caPem);
  return result;
}

}  // namespace devserver
