#pragma once
// The world picker (scene "WorldPicker"): the home hub's server list as a table of rows, development
// servers only in developer mode (Ctrl/Cmd+D or a third finger toggles it). A click on a row fills the
// configuration from the row, sets the join request from the drop-down and loads the game scene, whose
// client core then connects to that server directly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "presentation/ui/BaseUI.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Image;
class Material;
class TextLabel;
}  // namespace engine
class RegionConfig;

class WorldListUI : public BaseUI {
  VANTREL_TYPE(WorldListUI, BaseUI)

 public:
  // Fingers that toggle developer mode when they touch together.
  static constexpr int DevModeFingers = 3;

  // The clicked row's "appName" and "appVersion".
  static inline std::string appName;
  static inline std::string appVersion;

  engine::Ref<RegionConfig> regionConfig;
  // Parent of the rows.
  engine::Ref<engine::GameObject> content;
  // Shows the home hub's name.
  engine::Ref<engine::TextLabel> textRegion;
  // The screen background and its material, which gets the region's picture.
  engine::Ref<engine::Image> imageRegion;
  engine::Material* materialBackground() const { return materialBackground_.get(); }
  void SetMaterialBackground(engine::Material* material);
  // The row template: a clickable row with a text child per column, hidden ones included.
  engine::Ref<engine::Button> buttonServerRow;
  // How to join; an entry's index is its join request.
  engine::Ref<engine::Dropdown> dropdownJoinAs;
  std::vector<engine::Ref<engine::Button>> buttonServerRows;
  bool loadedBackground = false;

  void OnRegionListDownloaded();
  void GetServerList();
  engine::Routine GetRequest(std::string uri);
  void LoadBackgroundImage();
  void OnServerListDownloaded(const std::string& result, bool success);
  void OnServerRowClicked(engine::Button* button);
  void OnRegionClicked();
  void OnRefreshClicked();
  void ClearRows();

  // Server lists asked for and not yet answered or timed out.
  int32_t requestsRunning() const { return requestsRunning_; }

  static void ResetStatics();

 protected:
  // Handles the hub list, or waits for it.
  void Awake() override;
  // The orientation fan-out and the developer-mode shortcut.
  void Update() override;

 private:
  // Shared with the material's other users.
  std::shared_ptr<engine::Material> materialBackground_;
  int32_t requestsRunning_ = 0;
};
