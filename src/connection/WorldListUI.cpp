/*
 * Shows the servers of the home hub as rows and turns a clicked row into the configuration for
 * joining. Once the hub list is there, GetServerList starts GetRequest for the address in
 * RegionConfig::homeServer, and OnServerListDownloaded replaces the rows with the answer. Toggling
 * developer mode fetches the list again, because the filter works while rows are built.
 * OnServerRowClicked reads the texts back from the row, so what the row's text children hold is
 * what gets configured. The results go to static members, which have to be set before the next
 * scene loads.
 */
#include "connection/WorldListUI.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "connection/ClientCore.h"
#include "connection/ConfigData.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/PickerTable.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "platform/components/Material.h"
#include "platform/components/Texture.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Touchscreen.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "platform/services/WebRequest.h"
#include "platform/text/SplitText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "presentation/input/DeviceShortcuts.h"
#include "replication/ClientState.h"

namespace {

// The port a clicked row starts from when it names none.
constexpr int32_t DefaultServerPort = 7314;
// The columns a click reads into the configuration.
constexpr const char* kConfigColumns[] = {"serverIP", "serverCommonName", "serverPort",
                                          "fps",      "playersMax",       "caHashUDP"};

// The "serverName" cell: whichever of the address and the common name comes later in the header, the
// common name without our servers' domain.
std::optional<std::string> ServerNameCell(const std::vector<std::string>& header,
                                          const std::vector<std::string>& values) {
  const int32_t ipColumn = RegionConfig::ColumnOf(header, "serverIP");
  const int32_t nameColumn = RegionConfig::ColumnOf(header, "serverCommonName");
  // ColumnOf gives a negative number for a missing column, so the maximum also picks the only one
  // present. With the address at 0 and the name at 3 the name is used; with neither the result is
  // negative and there is no cell.
  const int32_t column = std::max(ipColumn, nameColumn);
  if (column < 0 || static_cast<size_t>(column) >= values.size()) return std::nullopt;
  const std::string& value = values[static_cast<size_t>(column)];
  return column == nameColumn ? NetworkEncrpytion::WithoutDomainSuffix(value) : value;
}

}  // namespace

void WorldListUI::Awake() {
  // Touches are always tracked by the engine's touch screen; nothing to switch on.
  ServerConfig::EnsureLoaded();
  RegionConfig* hubs = regionConfig.get();
  if (!hubs) {
    engine::Debug::LogError("WorldListUI: no RegionConfig in the scene");
    return;
  }
  // A list that is already there is handled at once; otherwise the listener runs the same method
  // when the download ends.
  if (hubs->hasDownloaded) {
    OnRegionListDownloaded();
  } else {
    hubs->AddRegionListListener(this, [self = engine::Ref<WorldListUI>(this)] {
      if (self) self->OnRegionListDownloaded();
    });
  }
}

void WorldListUI::Update() {
  BaseUI::Update();
  if (DeviceShortcuts::CommandShortcut(engine::Keyboard::current(), engine::Key::D) ||
      DeviceShortcuts::FingersLanded(engine::Touchscreen::current(), DevModeFingers)) {
    // The rows on screen were filtered with the old mode and skipped servers are not kept, so the
    // list has to be fetched again.
    ClientCore::devMode = !ClientCore::devMode;
    GetServerList();
  }
}

void WorldListUI::OnRegionListDownloaded() {
  RegionConfig* hubs = regionConfig.get();
  // Waiting is over whether or not the list has hubs. Retry from the message box goes straight to
  // the home hub through GetServerList and does not wait for the hub list again.
  if (hubs) hubs->RemoveRegionListListener(this);
  if (hubs && !hubs->urlList.empty()) {
    GetServerList();
    return;
  }
  ClientCore::ConsoleMessage("OnRegionListDownloaded: no regions found!");
  OpenMessageBox(
      "<u>No Regions found</u>\n<i>" + (hubs ? hubs->errorText : std::string()) + "</i>\nAre you offline?",
      [self = engine::Ref<WorldListUI>(this)] {
        if (self) self->OnRefreshClicked();
      },
      "Retry");
}

void WorldListUI::GetServerList() {
  if (engine::TextLabel* label = textRegion.get()) label->SetText(RegionConfig::homeName);
  StartCoroutine(GetRequest(RegionConfig::homeServer));
}

// Takes the address by value, since the routine may still run after homeServer has changed. The
// counter rises before the wait and falls before the answer is handled, so OnServerListDownloaded
// does not count its own request as running.
engine::Routine WorldListUI::GetRequest(std::string uri) {
  engine::Debug::Log("GetServerList() " + uri);
  LoadBackgroundImage();
  ++requestsRunning_;
  auto request = RegionConfig::GetServerListRequest(uri);
  co_await request;
  --requestsRunning_;
  OnServerListDownloaded(request->text(), RegionConfig::IsServerList(*request));
}

// Runs with each request but does its work once. A region without an entry in imageList returns
// before the flag is set, so it is looked up again next time; a picture that fails to load sets
// the flag and is not tried again.
void WorldListUI::LoadBackgroundImage() {
  engine::Image* image = imageRegion.get();
  engine::Material* material = materialBackground_.get();
  if (!image || !material || loadedBackground) return;
  const std::string& region = ServerConfig::configData.serverRegion;
  engine::Debug::Log("Server Region: " + region);
  const std::string* imageName = regionConfig ? regionConfig->imageList.Find(region) : nullptr;
  if (!imageName) return;
  engine::Debug::Log("Background=" + *imageName);
  if (engine::Texture2D* texture = engine::Resources::LoadTexture(*imageName)) {
    engine::Debug::Log("Loaded OK");
    // The texture goes into the shared material itself, not into a copy.
    material->SetTexture(engine::Material::kMainTexture, texture);
    image->SetMaterial(material);
  } else {
    engine::Debug::Log("Load Background Failed");
  }
  loadedBackground = true;
}

void WorldListUI::OnServerListDownloaded(const std::string& result, bool success) {
  engine::Debug::Log("OnServerListDownloaded: " + result + (success ? "(OK)" : "(FAILED)"));
  // On failure the old rows stay on screen behind the message. They are cleared only after a
  // successful answer.
  if (!success) {
    OpenMessageBox(
        "<u>No Servers found</u>\n<i>" + result + "</i>\nAre you offline?",
        [self = engine::Ref<WorldListUI>(this)] {
          if (self) self->OnRefreshClicked();
        },
        "Retry");
    return;
  }
  CloseMessageBox();
  ClearRows();
  engine::Button* rowTemplate = buttonServerRow.get();
  const std::vector<std::string> lines = engine::SplitText(result, '\n');
  // lines[0] is a title and lines[1] the column names. A shorter answer leaves the table empty.
  if (!rowTemplate || lines.size() < 2) return;
  const std::vector<std::string> header = RegionConfig::SplitServerRow(lines[1]);
  const int32_t nameColumn = RegionConfig::ColumnOf(header, "serverCommonName");

  rowTemplate->gameObject()->SetActive(true);
  std::vector<std::vector<std::string>> cells;
  for (size_t line = 1; line < lines.size() && lines[line].find(',') != std::string::npos; ++line) {
    std::vector<std::string> values = RegionConfig::SplitServerRow(lines[line]);
    // Without a name column or a name cell a row cannot be recognised as a development server and
    // is shown.
    if (!ClientCore::devMode && nameColumn >= 0 && static_cast<size_t>(nameColumn) < values.size() &&
        RegionConfig::IsDevelopmentServer(values[static_cast<size_t>(nameColumn)])) {
      continue;
    }
    engine::Button* row = PickerTable::AddRow(*rowTemplate, content.get(), static_cast<int32_t>(line) - 1,
                                              [self = engine::Ref<WorldListUI>(this)](engine::Button* clicked) {
                                                if (self) self->OnServerRowClicked(clicked);
                                              });
    buttonServerRows.emplace_back(row);
    // Added only for rows that were kept, so cells[r] and buttonServerRows[r] stay in step when
    // servers are skipped.
    cells.push_back(std::move(values));
  }
  rowTemplate->gameObject()->SetActive(false);
  if (buttonServerRows.empty()) return;
  // The first row holds the column titles and must not be taken for a server.
  buttonServerRows.front()->SetInteractable(false);

  for (size_t r = 1; r < buttonServerRows.size(); ++r) {
    const std::vector<std::string>& values = cells[r];
    // Goes by the row's text children instead of the columns: each child looks up the column of
    // its own name. A child without a matching column or cell keeps the template's text, and
    // columns without a child are not shown.
    for (engine::TextLabel* text : PickerTable::Texts(*buttonServerRows[r])) {
      const std::string& name = text->gameObject()->name();
      // This name is handled apart, because its text is chosen from two columns.
      if (name == "serverName") {
        if (auto cell = ServerNameCell(header, values)) text->SetText(std::move(*cell));
        continue;
      }
      const int32_t column = RegionConfig::ColumnOf(header, name);
      if (column >= 0 && static_cast<size_t>(column) < values.size())
        text->SetText(values[static_cast<size_t>(column)]);
    }
  }
}

void WorldListUI::OnServerRowClicked(engine::Button* button) {
  if (!button) return;
  engine::Debug::Log("OnServerRowClicked: " + button->gameObject()->name());
  ConfigData& config = ServerConfig::configData;
  // These defaults are set before the row is read, so a row without such a cell does not keep the
  // address or application name of an earlier click.
  appName = "unknown";
  appVersion = "unknown";
  config.serverIP = "unknown";
  config.serverPort = DefaultServerPort;
  config.serverCommonName.clear();

  // The row's cells as a one-row server list: the same parsing and logs as a chosen row of the race.
  std::vector<std::string> header, values;
  // Only columns the row has a child for are added, to both lists at once, so header[i] always
  // names values[i].
  for (const char* column : kConfigColumns) {
    if (const engine::TextLabel* text = PickerTable::FindText(*button, column)) {
      header.emplace_back(column);
      values.push_back(text->text());
    }
  }
  RegionConfig::ApplyServerRow(header, values, config);
  if (const engine::TextLabel* text = PickerTable::FindText(*button, "appName")) appName = text->text();
  if (const engine::TextLabel* text = PickerTable::FindText(*button, "appVersion")) appVersion = text->text();

  if (NetworkEncrpytion::enabled()) {
    engine::Debug::Log("clientCAHash=" + std::to_string(config.clientCAHash));
  } else {
    engine::Debug::Log("NetworkEncrpytion.enabled=false");
  }
  // The selected index is narrowed to 8 bits, so only entries 0 to 255 keep their number. Without
  // a drop-down the previous join request stays in force.
  if (const engine::Dropdown* joinAs = dropdownJoinAs.get()) {
    ClientState::globalClientJoinAs = static_cast<uint8_t>(joinAs->value());
  }
  engine::Debug::Log("Connect to " + config.serverIP + ":" + std::to_string(config.serverPort) + " as " +
                     std::to_string(ClientState::globalClientJoinAs));
  // Comes last, because the configuration and the join request must be complete when the game
  // scene starts.
  engine::SceneManager::LoadScene("Client");
}

void WorldListUI::SetMaterialBackground(engine::Material* material) {
  materialBackground_ = engine::ShareAsset(material);
}

// Choosing a row in that scene loads the world picker again with the new home hub.
void WorldListUI::OnRegionClicked() { engine::SceneManager::LoadScene("RegionPicker"); }

// A request that is still running is not stopped, so several can overlap. Each successful answer
// rebuilds the table, and the last to arrive is the one shown.
void WorldListUI::OnRefreshClicked() { GetServerList(); }

void WorldListUI::ClearRows() { PickerTable::ClearRows(buttonServerRows); }

void WorldListUI::ResetStatics() {
  appName.clear();
  appVersion.clear();
}

// The material is registered as a property, so setting it goes through SetMaterialBackground,
// which stores it as a shared asset.
VANTREL_REFLECT(WorldListUI) {
  type.Field("regionConfig", &WorldListUI::regionConfig);
  type.Field("content", &WorldListUI::content);
  type.Field("textRegion", &WorldListUI::textRegion);
  type.Field("imageRegion", &WorldListUI::imageRegion);
  type.Property("materialBackground", &WorldListUI::materialBackground, &WorldListUI::SetMaterialBackground);
  type.Field("buttonServerRow", &WorldListUI::buttonServerRow);
  type.Field("dropdownJoinAs", &WorldListUI::dropdownJoinAs);
  type.StaticField("appName", &WorldListUI::appName);
  type.StaticField("appVersion", &WorldListUI::appVersion);
  type.Method("OnRegionListDownloaded", &WorldListUI::OnRegionListDownloaded);
  type.Method("GetServerList", &WorldListUI::GetServerList);
  type.Method("LoadBackgroundImage", &WorldListUI::LoadBackgroundImage);
  type.Method("OnServerRowClicked", &WorldListUI::OnServerRowClicked);
  type.Method("OnRegionClicked", &WorldListUI::OnRegionClicked);
  type.Method("OnRefreshClicked", &WorldListUI::OnRefreshClicked);
  type.Method("ClearRows", &WorldListUI::ClearRows);
}
