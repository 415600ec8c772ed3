/*
 * Runs the loading of the server's certificate directory against real files, then uses the result
 * in a DTLS handshake. Most tests let LoadOrCreateCertificates fill a temporary directory, change
 * files, modes or the requested name, and call it again to compare origin, texts, modes and log
 * lines. Certificates are judged through OpenSSL with the CA as sole trust anchor, so the checks
 * do not lean on the code under test. Where warnings matter, the log capture is created after the
 * preparing calls, which keeps their lines out of the counts.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/InMemoryNetwork.h"
#include "replication/NameHash.h"
#include "server/ServerCertificates.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;
using devserver::CertificateError;
using devserver::CertificateOrigin;
using devserver::LoadOrCreateCertificates;
using devserver::ServerCertificates;
using engine::transport::DtlsInterface;
using engine::transport::Endpoint;
using engine::transport::InMemoryNetwork;
using engine::transport::LinkEvent;
using engine::transport::LinkEventType;
using engine::transport::SecureClientSettings;
using engine::transport::SecureServerSettings;
using test_support::TempDir;

// Binary mode keeps line endings as they are, since callers compare exact bytes. A file that
// cannot be opened gives an empty string and not an error, so existence is checked separately.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mask drops the file type bits: a regular file's 0100600 becomes 0600. If stat fails, the
// test is marked failed and the zeroed struct gives 0, which matches no expected mode.
unsigned Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// unique_ptr does not call its deleter for a null pointer, so a failed parse needs no cleanup of
// its own.
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;

// Reads the first certificate of the text and ignores what follows, so a chain yields its leaf.
// Returns null when no certificate can be read. The BIO reads pem's buffer in place, so it is
// freed before the caller's string can go away.
CertPtr Parse(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  CertPtr cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return cert;
}

// Verifies the server certificate against the CA alone, for a DNS name or an IPv4 literal, as a TLS client
// that trusts only that CA would.
bool Verifies(const ServerCertificates& certs, const std::string& name) {
  CertPtr ca = Parse(certs.caPem), server = Parse(certs.serverChainPem);
  if (!ca || !server) return false;
  X509_STORE* store = X509_STORE_new();
  // The store takes its own reference, so ca and the store each release theirs without a double
  // free.
  X509_STORE_add_cert(store, ca.get());
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  // No untrusted certificates are passed in, so the server certificate must be signed directly by
  // the CA in the store.
  X509_STORE_CTX_init(ctx, store, server.get(), nullptr);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  if (name.find_first_not_of("0123456789.") == std::string::npos)
    X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
  else
    X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size());
  // X509_verify_cert can also return a negative value on an error, so success is compared with 1
  // and not tested for non-zero.
  const bool ok = X509_verify_cert(ctx) == 1;
  // The context refers to the store and the certificates without owning them, so it is freed
  // first.
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  return ok;
}

// The complete content expected in a certificate directory. LaterStartsLoadTheSameCertificates
// pairs saved contents with these names by index, so the order must stay fixed during a run.
const char* const kFiles[] = {"ca.pem", "ca.key", "server.pem", "server.key"};

TEST(ServerCertificatesTest, FirstStartCreatesTheFilesWithPrivateKeysAndTheTrimmedCaHash) {
  TempDir dir;
  engine::LogCapture log;
  const fs::path data = dir / "data";  // created on demand
  const ServerCertificates certs = LoadOrCreateCertificates(data, "localhost");

  EXPECT_EQ(certs.origin, CertificateOrigin::Created);
  EXPECT_EQ(certs.caPath, data / "ca.pem");
  for (const char* file : kFiles) EXPECT_TRUE(fs::exists(data / file)) << file;
  EXPECT_EQ(Mode(data / "server.key"), 0600u);
  EXPECT_EQ(Mode(data / "ca.key"), 0600u);

  // The served text is the file's text trimmed at both ends, and the hash is of exactly that text.
  const std::string onDisk = ReadFile(certs.caPath);
  EXPECT_EQ(onDisk.back(), '\n');
  EXPECT_NE(certs.caPem.back(), '\n');
  // With one trailing newline in a text of n characters, the last kept index is n - 2, so n - 1
  // characters remain.
  EXPECT_EQ(certs.caPem, onDisk.substr(0, onDisk.find_last_not_of(" \r\n\t") + 1));
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(certs.caPem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_EQ(certs.caHash, NameHash(certs.caPem));
  // Guards the choice of text: hashing the untrimmed file would give clients a hash that does not
  // fit the text they receive.
  EXPECT_NE(certs.caHash, NameHash(onDisk));
  // Unlike the CA text, the chain and the key are compared with their files byte for byte,
  // trailing newline included.
  EXPECT_EQ(certs.serverChainPem, ReadFile(data / "server.pem"));
  EXPECT_EQ(certs.serverKeyPem, ReadFile(data / "server.key"));

  // Named for the DNS name and the loopback address, and for nothing else.
  EXPECT_TRUE(Verifies(certs, "localhost"));
  EXPECT_TRUE(Verifies(certs, "127.0.0.1"));
  EXPECT_FALSE(Verifies(certs, "otherhost"));
  EXPECT_FALSE(Verifies(certs, "127.0.0.2"));
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 4);
}

TEST(ServerCertificatesTest, LaterStartsLoadTheSameCertificates) {
  TempDir dir;
  const ServerCertificates first = LoadOrCreateCertificates(dir.path(), "game.example");
  std::vector<std::string> files;
  // Saved between the two calls, so a rewrite during the second start shows up even if the
  // returned texts happened to agree.
  for (const char* file : kFiles) files.push_back(ReadFile(dir / file));

  engine::LogCapture log;
  const ServerCertificates second = LoadOrCreateCertificates(dir.path(), "game.example");
  EXPECT_EQ(second.origin, CertificateOrigin::Loaded);
  EXPECT_EQ(second.caPem, first.caPem);
  EXPECT_EQ(second.caHash, first.caHash);
  EXPECT_EQ(second.serverChainPem, first.serverChainPem);
  EXPECT_EQ(second.serverKeyPem, first.serverKeyPem);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadFile(dir / kFiles[i]), files[i]) << kFiles[i];
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ServerCertificates"), 0u);
}

// What is wrong with the files decides what is made again: a usable CA is kept (clients that cached it
// keep trusting the server), a broken one takes the server certificate with it.
TEST(ServerCertificatesTest, UnusableFilesOrAnotherNameAreRegeneratedAndSaidSo) {
  // One way to spoil a good directory made for localhost. After damage has run, the directory is
  // loaded for name, and reason must appear both in the result and in a logged warning.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
    const char* name;
    bool caKept;
    const char* reason;
  };
  // The first case damages nothing: asking for another name is enough to replace the server
  // certificate while the CA stays.
  const std::vector<Case> cases = {
      {"another common name", [](const TempDir&) {}, "other.example", true, "does not name \"other.example\""},
      {"server key of another pair",
       [](const TempDir& d) { fs::copy_file(d / "ca.key", d / "server.key", fs::copy_options::overwrite_existing); },
       "localhost", true, "server.key does not belong to server.pem"},
      {"server certificate missing", [](const TempDir& d) { fs::remove(d / "server.pem"); }, "localhost", true,
       "missing server.pem"},
      {"server certificate signed by another CA",
       [](const TempDir& d) {
         // A complete second set is made, and its certificate and key are copied together. They
         // still match each other, so the foreign signature is what remains to be found.
         TempDir other;
         LoadOrCreateCertificates(other.path(), "localhost");
         fs::copy_file(other / "server.pem", d / "server.pem", fs::copy_options::overwrite_existing);
         fs::copy_file(other / "server.key", d / "server.key", fs::copy_options::overwrite_existing);
       },
       "localhost", true, "was not signed by ca.pem"},
      {"CA text damaged", [](const TempDir& d) { d.Write("ca.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n"); },
       "localhost", false, "ca.pem is not a PEM certificate"},
      {"CA key missing", [](const TempDir& d) { fs::remove(d / "ca.key"); }, "localhost", false, "missing ca.key"},
      {"CA is the server certificate",
       [](const TempDir& d) {
         // Certificate and key are copied as a pair, so the check that must fail is the one for
         // being a CA, not the one for a matching key.
         fs::copy_file(d / "server.pem", d / "ca.pem", fs::copy_options::overwrite_existing);
         fs::copy_file(d / "server.key", d / "ca.key", fs::copy_options::overwrite_existing);
       },
       "localhost", false, "ca.pem is not a CA certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ServerCertificates before = LoadOrCreateCertificates(dir.path(), "localhost");
    c.damage(dir);

    engine::LogCapture log;
    const ServerCertificates after = LoadOrCreateCertificates(dir.path(), c.name);
    EXPECT_EQ(after.origin, CertificateOrigin::Regenerated);
    EXPECT_NE(after.regenerateReason.find(c.reason), std::string::npos) << after.regenerateReason;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.reason));
    // Compares two booleans, so a CA that should have been replaced but was kept fails just like
    // one that was lost.
    EXPECT_EQ(after.caPem == before.caPem, c.caKept);
    EXPECT_EQ(after.caHash, NameHash(after.caPem));
    // For a kept CA this proves that the new server certificate was signed with the old CA key.
    EXPECT_TRUE(Verifies(after, c.name));
    EXPECT_TRUE(Verifies(after, "127.0.0.1"));
    EXPECT_EQ(Mode(dir / "server.key"), 0600u);
    EXPECT_EQ(Mode(dir / "ca.key"), 0600u);
    // The repaired files load as they are next time.
    EXPECT_EQ(LoadOrCreateCertificates(dir.path(), c.name).origin, CertificateOrigin::Loaded);
  }
}

// Files put there by hand are served as they are, even a server certificate that clients will refuse
// because it names the server only in its subject; the warning says so.
TEST(ServerCertificatesTest, ACertificateNamingTheServerOnlyInItsSubjectIsServedWithAWarning) {
  TempDir dir;
  // The first list is left empty and localhost is passed as the last argument alone; the warning
  // expected below depends on that.
  const test_support::TestPki pki = test_support::MakeTestPki({}, {"127.0.0.1"}, "localhost");
  dir.Write("ca.pem", pki.caPem);
  dir.Write("ca.key", pki.caKeyPem);
  dir.Write("server.pem", pki.serverChainPem);
  dir.Write("server.key", pki.serverKeyPem);
  fs::permissions(dir / "ca.key", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  fs::permissions(dir / "server.key", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  engine::LogCapture log;
  const ServerCertificates certs = LoadOrCreateCertificates(dir.path(), "localhost");
  EXPECT_EQ(certs.origin, CertificateOrigin::Loaded);
  EXPECT_EQ(certs.serverChainPem, pki.serverChainPem);
  // The load must not rewrite a file that was put there by hand.
  EXPECT_EQ(ReadFile(dir / "server.pem"), pki.serverChainPem);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "names \"localhost\" only in its subject"), 1u);
}

TEST(ServerCertificatesTest, KeysReadableByOthersAreTightened) {
  TempDir dir;
  const ServerCertificates first = LoadOrCreateCertificates(dir.path(), "localhost");
  // Adding the read bits turns 0600 into 0644 here and into 0604 for the CA key below, so both
  // group and others are covered.
  fs::permissions(dir / "server.key", fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
  fs::permissions(dir / "ca.key", fs::perms::others_read, fs::perm_options::add);

  engine::LogCapture log;
  const ServerCertificates second = LoadOrCreateCertificates(dir.path(), "localhost");
  EXPECT_EQ(Mode(dir / "server.key"), 0600u);
  EXPECT_EQ(Mode(dir / "ca.key"), 0600u);
  // One warning for each of the two keys; the unchanged CA text below shows that loose modes do
  // not cause regeneration.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "was readable by others"), 2u);
  EXPECT_EQ(second.caPem, first.caPem);
}

TEST(ServerCertificatesTest, RefusedCommonNamesCreateNothing) {
  // Covers an empty name, IPv4 literals, the -dev- rule, and separators. In OpenSSL's textual
  // lists of alternative names a comma starts another entry, so the fifth name would read as two.
  const std::vector<std::string> names = {"",          "127.0.0.1",   "127.0.5.9", "box-dev-1.example", "x,IP:10.0.0.1",
                                          "two words", "name\nsecond"};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    EXPECT_FALSE(devserver::CommonNameProblem(name).empty());
    EXPECT_THROW(LoadOrCreateCertificates(dir / "data", name), CertificateError);
    // The name must be refused before the directory is created.
    EXPECT_FALSE(fs::exists(dir / "data"));
  }
  EXPECT_EQ(devserver::CommonNameProblem("localhost"), "");
  EXPECT_EQ(devserver::CommonNameProblem("eu-1.game.example"), "");
}

TEST(ServerCertificatesTest, ErrorsNameTheRefusedRule) {
  // A try block is used because the message itself is examined. If nothing is thrown, FAIL ends
  // the test.
  try {
    TempDir dir;
    LoadOrCreateCertificates(dir.path(), "local-dev-box");
    FAIL() << "no error";
  } catch (const CertificateError& e) {
    EXPECT_NE(std::string(e.what()).find("\"-dev-\""), std::string::npos) << e.what();
  }
}

// The platform's DTLS transport, configured as the network client configures it, completes a handshake
// with the server's chain for the DNS name and the loopback literal, and refuses another name.
TEST(ServerCertificatesTest, TheClientTransportAcceptsTheServerChain) {
  TempDir dir;
  const ServerCertificates certs = LoadOrCreateCertificates(dir.path(), "localhost");
  struct Case {
    std::string serverName;
    bool accepted;
  };
  for (const Case& c : {Case{"localhost", true}, Case{"127.0.0.1", true}, Case{"otherhost", false}}) {
    SCOPED_TRACE(c.serverName);
    engine::LogCapture log;
    // Declared before the network and both interfaces, which keep its address, so it is destroyed
    // after them.
    engine::ManualClock clock;
    InMemoryNetwork network(&clock);
    DtlsInterface server(network.CreateInterface(), SecureServerSettings{certs.serverChainPem, certs.serverKeyPem},
                         &clock);
    ASSERT_EQ(server.configurationError(), "");
    ASSERT_TRUE(server.Bind(Endpoint::Any(7315)));
    ASSERT_TRUE(server.Listen());
    // The trusted CA and the endpoint are the same in each case; the expected server name is what
    // decides the outcome.
    DtlsInterface client(network.CreateInterface(), SecureClientSettings{certs.caPem, c.serverName}, &clock);
    ASSERT_EQ(client.configurationError(), "");
    client.Open(server.localEndpoint());

    std::vector<LinkEvent> serverEvents, clientEvents;
    auto has = [](const std::vector<LinkEvent>& events, LinkEventType type) {
      for (const auto& e : events) {
        if (e.type == type) return true;
      }
      return false;
    };
    // Bounded by steps of the manual clock, not by time.
    for (int step = 0;
         step < 400 && !has(clientEvents, LinkEventType::Opened) && !has(clientEvents, LinkEventType::Failed); ++step) {
      server.Poll(serverEvents);
      client.Poll(clientEvents);
      // 400 steps of 0.05 make at most 20 seconds on the manual clock.
      clock.Advance(0.05);
    }
    EXPECT_EQ(has(clientEvents, LinkEventType::Opened), c.accepted);
    // Running out of steps gives neither event, so a refused name must produce a real failure and
    // not mere silence.
    EXPECT_EQ(has(clientEvents, LinkEventType::Failed), !c.accepted);
  }
}

}  // namespace
}  // namespace server_test
