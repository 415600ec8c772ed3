// The hub's documents come from the network: any bytes must give a region list, a chosen server row, a
// picker table or an error line, never a crash. The first byte picks the document: even, the hub list
// (JSON); odd, a region's server list (text), read with the client's row rules and copied into a
// configuration, and shown by both pickers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connection/ConfigData.h"
#include "connection/RegionConfig.h"
#include "connection/RegionListUI.h"
#include "connection/WorldListUI.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/LogCapture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UITextLabel.h"

namespace {

// A picker with a row template whose text children are columns both pickers fill and read.
template <class Picker>
Picker* MakePicker() {
  engine::GameObject* screen = engine::GameObject::Create("Picker");
  auto* picker = screen->AddComponent<Picker>();
  engine::GameObject* row = engine::GameObject::Create("RowTemplate");
  row->transform()->SetParent(screen->transform(), false);
  picker->buttonServerRow = row->AddComponent<engine::Button>();
  for (const char* column : {"regionName", "serverName", "serverIP", "serverCommonName", "playersNow"}) {
    engine::GameObject* text = engine::GameObject::Create(column);
    text->transform()->SetParent(row->transform(), false);
    text->AddComponent<engine::UITextLabel>();
  }
  row->SetActive(false);
  picker->content = screen;
  return picker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  static engine::Engine engine(std::make_unique<engine::ManualClock>());
  static WorldListUI* worlds = MakePicker<WorldListUI>();
  static RegionListUI* regions = MakePicker<RegionListUI>();
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (data[0] % 2 == 0) {
    // Built on an inactive object so that it does not start a download of its own.
    engine::GameObject* host = engine::GameObject::Create("RegionConfig");
    host->SetActive(false);
    host->AddComponent<RegionConfig>()->OnRegionReqestComplete(text);
    engine::Object::DestroyImmediate(host);
  } else {
    const std::vector<std::string> lines = RegionConfig::SplitServerList(text);
    // Versions on both sides of the usual ones, so the range rules take both branches.
    const uint32_t version = size > 1 ? static_cast<uint32_t>(data[1]) << 16 : 0;
    const int32_t row = RegionConfig::FindServerRow(lines, version);
    if (row >= 0 && lines.size() > 1) {
      ConfigData config;
      RegionConfig::ApplyServerRow(RegionConfig::SplitServerRow(lines[1]),
                                   RegionConfig::SplitServerRow(lines[static_cast<size_t>(row)]), config);
    }
    worlds->OnServerListDownloaded(text, true);
    regions->OnServerListDownloaded("Region", "", text, true);
  }
  // The frame's end destroys the rows a new table replaced.
  engine.Tick();
  quiet.Clear();
  return 0;
}
