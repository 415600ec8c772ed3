#pragma once
// Shared by the service tests: a private temporary folder as the persistent data folder, and every
// service back at its start-up state before and after each case.

#include <gtest/gtest.h>

#include "platform/services/Application.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/services/WebRequestService.h"
#include "support/TempDir.h"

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

using test_support::TempDir;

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
