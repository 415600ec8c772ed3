#pragma once
// Shared by the service tests: a private temporary folder as the persistent data folder, and every
// service back at its start-up state before and after each case.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/services/Application.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/services/WebRequestService.h"

namespace services_test {

inline void ResetServices() {
  engine::WebRequestService::ResetStatics();
  engine::PlayerPrefs::ResetStatics();
  engine::Application::ResetStatics();
  engine::SystemInfo::ResetStatics();
  engine::Screen::ResetStatics();
  engine::QualitySettings::ResetStatics();
  engine::Random::ResetStatics();
  engine::Clipboard::ResetStatics();
  engine::Debug::ResetStatics();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Tests may leave unreadable entries behind; make everything removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void Write(const std::string& relative, const std::string& content) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  std::filesystem::path path_;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetServices();
    engine::Application::SetPersistentDataPath(temp.path() / "data");
  }
  void TearDown() override { ResetServices(); }

  TempDir temp;
};

}  // namespace services_test
