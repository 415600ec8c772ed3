/*
 * Checks the built-in CA certificate with its hash, and the server names derived from the
 * configuration. NetworkEncrpytion and ServerConfig hold static state, so the fixture resets both
 * before and after each test. The name test then sets the common name, address and suffix for each
 * case before it reads the results.
 */
#include <gtest/gtest.h>

#include "connection/NetworkEncrpytion.h"
#include "connection/ServerConfig.h"
#include "replication/NameHash.h"

namespace {

class NetworkEncrpytionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetworkEncrpytion::ResetStatics();
    ServerConfig::ResetStatics();
  }
  void TearDown() override {
    NetworkEncrpytion::ResetStatics();
    ServerConfig::ResetStatics();
  }
};

TEST_F(NetworkEncrpytionTest, BuiltInCertificateIsTrimmedPemWithMatchingHash) {
  const std::string& ca = NetworkEncrpytion::ClientCA;
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(ca.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  EXPECT_TRUE(ca.ends_with("\n-----END CERTIFICATE-----"));  // trimmed like a downloaded one
  EXPECT_EQ(NetworkEncrpytion::ClientCAHash, NameHash(ca));
  EXPECT_TRUE(NetworkEncrpytion::ClientCAFromHub);

  NetworkEncrpytion::ClientCA = "other";
  NetworkEncrpytion::ClientCAHash = 1;
  NetworkEncrpytion::ResetStatics();
  EXPECT_EQ(NetworkEncrpytion::ClientCA, ca);
  EXPECT_EQ(NetworkEncrpytion::ClientCAHash, NameHash(ca));
}

TEST_F(NetworkEncrpytionTest, NamesComeFromTheConfiguration) {
  struct Case {
    const char* commonName;
    const char* serverIP;
    const char* suffix;
    const char* expectedCommonName;
    const char* expectedShortName;
  };
  const Case cases[] = {
      {"eu1.vantrel.net", "10.0.0.1", ".vantrel.net", "eu1.vantrel.net", "eu1"},
      {"", "10.0.0.1", ".vantrel.net", "10.0.0.1", "10.0.0.1"},  // no common name: the address
      {"a.vantrel.net.vantrel.net", "", ".vantrel.net", "a.vantrel.net.vantrel.net", "a"},  // every occurrence
      {"eu1.vantrel.net", "", "", "eu1.vantrel.net", "eu1.vantrel.net"},                    // no suffix set: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commonName);
    ServerConfig::configData.serverCommonName = c.commonName;
    ServerConfig::configData.serverIP = c.serverIP;
    NetworkEncrpytion::serverDomainSuffix = c.suffix;
    EXPECT_EQ(NetworkEncrpytion::ServerCommonName(), c.expectedCommonName);
    // An address does not contain the suffix, so it comes back whole as the short name.
    EXPECT_EQ(NetworkEncrpytion::ServerShortName(), c.expectedShortName);
  }
}

}  // namespace
