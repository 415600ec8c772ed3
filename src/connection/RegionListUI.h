#pragma once
// The region picker (scene "RegionPicker"): one row per regional hub of the scene's hub list, each hub
// measured by fetching its server list (ping, live servers, players). A click on a row makes that hub the
// home hub, stores the choice and opens the world picker.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "presentation/ui/BaseUI.h"

namespace engine {
class Button;
class GameObject;
class WebRequest;
}  // namespace engine
class RegionConfig;

class RegionListUI : public BaseUI {
  VANTREL_TYPE(RegionListUI, BaseUI)

 public:
  // The table's columns; every row's text children are named after them.
  static constexpr std::string_view TableHeader =
      "region;regionName;hubName;hubURL;ping;serversLive;playersNow;playersMax;playersTotal\n";

  engine::Ref<RegionConfig> regionConfig;
  // Parent of the rows.
  engine::Ref<engine::GameObject> content;
  // The row template: a clickable row with a background image and named text children.
  engine::Ref<engine::Button> buttonServerRow;
  std::vector<engine::Ref<engine::Button>> buttonServerRows;
  // Real time when the measurement started.
  double regionDownloadStart = 0;
  // No hub has answered successfully yet in this measurement.
  bool isQuickestRegion = false;

  void OnRegionListDownloaded();
  void GetServerList();
  engine::Routine GetRequest(std::string region, std::string hub_url);
  // `region` is the hub's display name, as the row's first text shows it.
  void OnServerListDownloaded(const std::string& region, const std::string& hub_url, const std::string& result,
                              bool success);
  void OnRegionRowClicked(engine::Button* button);
  // Stops the running requests and measures again.
  void OnRefreshClicked();
  void ClearRows();

  // Hubs of the current measurement that have not answered or timed out yet.
  int32_t requestsRunning() const { return static_cast<int32_t>(requests_.size()); }

 protected:
  // Handles the hub list, or waits for it.
  void Awake() override;

 private:
  void WaitForRegionList();
  void BuildRows();
  engine::Button* FindRowShowing(const std::string& regionName) const;

  std::vector<std::shared_ptr<engine::WebRequest>> requests_;
};
