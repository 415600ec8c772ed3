#pragma once
// The picker scenes as shipped, loaded on a manual clock against loopback hubs: a hub list document and
// one server list per hub, each its own test server, so answers come back in the order of their delays.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connection/ClientDiscoveryFixture.h"
#include "connection/PickerTable.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextLabel.h"
#include "support/HttpTestServer.h"

namespace discovery_test {

struct PickerHub {
  std::string region;
  std::string regionName;
  std::string image;
  support::HttpTestResponse answer;
};

class PickerFixture : public DiscoveryFixture {
 protected:
  PickerFixture() { Reset(); }
  ~PickerFixture() override { Reset(); }
  static void Reset() {
    engine::InputSystem::ResetStatics();
    engine::EventSystem::ResetStatics();
  }

  // Serves the hubs' server lists and the hub list naming them.
  void ServeHubs(const std::vector<PickerHub>& hubs) {
    std::string json = "[";
    for (const PickerHub& hub : hubs) {
      auto& server = *hubServers.emplace_back(std::make_unique<support::HttpTestServer>());
      server.Respond("/", hub.answer);
      if (json.size() > 1) json += ",";
      json += R"({"region":")" + hub.region + R"(","regionName":")" + hub.regionName + R"(","ip_port":"127.0.0.1:)" +
              std::to_string(server.port()) + R"(","hubName":" hub of )" + hub.region + R"( ","regionImage":")" +
              hub.image + R"("})";
    }
    hubList.Respond("/RegionalHubs.json", Reply(json + "]"));
    RegionConfig::bucketAddress = hubList.Url("/");
  }

  // Loads the shipped scene and returns its picker once the scene has started.
  template <class Picker>
  Picker* Load(const std::string& scene) {
    engine::SceneManager::LoadScene(scene);
    Frame();
    return engine::FindObjectOfType<Picker>();
  }

  static std::string Text(const engine::Button& row, std::string_view column) {
    const engine::TextLabel* label = PickerTable::FindText(row, column);
    return label ? label->text() : "(none)";
  }

  static std::vector<std::string> Names(const std::vector<engine::Ref<engine::Button>>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row ? row->gameObject()->name() : "(gone)");
    return names;
  }

  support::HttpTestServer hubList;
  std::vector<std::unique_ptr<support::HttpTestServer>> hubServers;
};

}  // namespace discovery_test
