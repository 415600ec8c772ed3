/*
 * Fills a table with a row for each hub in the hub list and times a request to each one. Control
 * runs from Awake through WaitForRegionList to OnRegionListDownloaded, which rebuilds the rows and
 * calls GetServerList; that starts one GetRequest routine per hub, and OnServerListDownloaded
 * writes the answer into the matching row. The routines share regionDownloadStart and
 * isQuickestRegion, so answers are ranked within one measurement. Rows must be built before the
 * requests start, because an answer finds its row by the name shown there. A click saves the
 * chosen hub before the next scene loads.
 */
#include "connection/RegionListUI.h"

#include <optional>
#include <utility>

#include "connection/ClientCore.h"
#include "connection/PickerTable.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Color.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/WebRequest.h"
#include "platform/text/SplitText.h"
#include "platform/text/WhiteSpace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace {

// Row backgrounds: the first hub to answer, the later ones, and the hubs that failed.
const engine::Color kQuickestColor{0, 1, 0, 127 / 255.0f};
const engine::Color kAnsweredColor{216 / 255.0f, 1, 0, 127 / 255.0f};
const engine::Color kFailedColor{127 / 255.0f, 0, 0, 127 / 255.0f};
// Opaque, while the row backgrounds are about half transparent (127 / 255).
const engine::Color kFailedTextColor{1, 0, 0, 1};

// The value of a map entry, or "?" when the region has none.
std::string NameOr(const RegionMap& names, const std::string& region) {
  const std::string* name = names.Find(region);
  return name ? *name : std::string("?");
}

// A row without a text child of that name is skipped silently, so a template may leave out
// columns.
void SetText(const engine::Button& row, std::string_view column, const std::string& text) {
  if (engine::TextLabel* label = PickerTable::FindText(row, column)) label->SetText(text);
}

// A text child's text, or nothing without such a child.
std::optional<std::string> TextOf(const engine::Button& row, std::string_view column) {
  if (const engine::TextLabel* label = PickerTable::FindText(row, column)) return label->text();
  return std::nullopt;
}

}  // namespace

void RegionListUI::Awake() {
  ServerConfig::EnsureLoaded();
  WaitForRegionList();
}

// The list may arrive before or after this screen. If it is already there it is handled at once,
// because a listener added now would wait for a download that is over; otherwise the listener
// calls the same method later. The callback tests its reference first and does nothing when that
// is null.
void RegionListUI::WaitForRegionList() {
  RegionConfig* hubs = regionConfig.get();
  if (!hubs) {
    engine::Debug::LogError("RegionListUI: no RegionConfig in the scene");
    return;
  }
  if (hubs->hasDownloaded) {
    OnRegionListDownloaded();
  } else {
    hubs->AddRegionListListener(this, [self = engine::Ref<RegionListUI>(this)] {
      if (self) self->OnRegionListDownloaded();
    });
  }
}

void RegionListUI::OnRegionListDownloaded() {
  RegionConfig* hubs = regionConfig.get();
  // The listener goes first, as every way on from here may register it again: the Retry button
  // leads through OnRefreshClicked and GetServerList back to WaitForRegionList.
  if (hubs) hubs->RemoveRegionListListener(this);
  if (!hubs || hubs->urlList.empty()) {
    ClientCore::ConsoleMessage("OnRegionListDownloaded: no regions found!");
    OpenMessageBox(
        "<u>No Regions found</u>\n<i>" + (hubs ? hubs->errorText : std::string()) + "</i>\nAre you offline?",
        [self = engine::Ref<RegionListUI>(this)] {
          if (self) self->OnRefreshClicked();
        },
        "Retry");
    return;
  }
  engine::Debug::Log("OnRegionListDownloaded: " + std::to_string(hubs->urlList.size()));
  // The order matters: old rows go before new ones are added, and the new ones must stand before
  // the requests look for them.
  ClearRows();
  BuildRows();
  GetServerList();
}

void RegionListUI::BuildRows() {
  const RegionConfig& hubs = *regionConfig;
  engine::Button* rowTemplate = buttonServerRow.get();
  if (!rowTemplate) {
    engine::Debug::LogError("RegionListUI: no row template");
    return;
  }
  // Every row after the header starts with a space, which the cells lose when they are trimmed.
  std::string table(TableHeader);
  for (const auto& [region, ipPort] : hubs.urlList) {
    // The five dashes are placeholders for ping, serversLive and the three player columns until
    // the hub answers. A new column in TableHeader needs its cell here at the same position.
    table += region + ";" + NameOr(hubs.regionNameList, region) + ";" + NameOr(hubs.hubNameList, region) + ";" +
             ipPort + ";-;-;-;-;-\n ";
  }
  const std::vector<std::string> lines = engine::SplitText(table, '\n');

  // The template is active only while rows are made from it. It is switched off again before the
  // early return below, so it does not stay visible beside them.
  rowTemplate->gameObject()->SetActive(true);
  std::vector<std::vector<std::string>> cells;
  for (size_t i = 0; i < lines.size() && lines[i].find(';') != std::string::npos; ++i) {
    engine::Button* row = PickerTable::AddRow(*rowTemplate, content.get(), static_cast<int32_t>(i) - 1,
                                              [self = engine::Ref<RegionListUI>(this)](engine::Button* clicked) {
                                                if (self) self->OnRegionRowClicked(clicked);
                                              });
    buttonServerRows.emplace_back(row);
    cells.push_back(engine::SplitText(lines[i], ';'));
  }
  rowTemplate->gameObject()->SetActive(false);
  if (buttonServerRows.empty()) return;
  // The header is a row like the others, so it must be made unclickable, or a click would choose
  // it as a hub.
  buttonServerRows.front()->SetInteractable(false);

  const std::vector<std::string>& header = cells.front();
  for (size_t r = 1; r < buttonServerRows.size(); ++r) {
    for (size_t column = 0; column < header.size() && column < cells[r].size(); ++column) {
      SetText(*buttonServerRows[r], header[column], engine::TrimWhiteSpace(cells[r][column]));
    }
  }
}

// Starts a measurement: one start time for all hubs, and the next success counts as the quickest.
// Without hubs it asks for the list again and waits, and OnRegionListDownloaded calls back here
// once there are some. It leaves the rows alone, so after a refresh they show the old numbers
// until new answers come.
void RegionListUI::GetServerList() {
  regionDownloadStart = engine::Time::realtimeSinceStartup();
  isQuickestRegion = true;
  RegionConfig* hubs = regionConfig.get();
  if (!hubs || hubs->urlList.empty()) {
    ClientCore::ConsoleMessage("GetServerList: No regions found!");
    if (hubs) hubs->Download();
    WaitForRegionList();
    return;
  }
  for (const auto& [region, ipPort] : hubs->urlList) {
    StartCoroutine(GetRequest(NameOr(hubs->regionNameList, region), RegionConfig::protocol + ipPort));
  }
}

// Both strings are taken by value because the routine outlives the caller's loop variables. The
// request stays in requests_ while it runs, so that OnRefreshClicked can abort it; a routine
// stopped there does not get past the wait, which is why that method empties the list itself.
engine::Routine RegionListUI::GetRequest(std::string region, std::string hub_url) {
  engine::Debug::Log("GetServerList() " + hub_url);
  auto request = RegionConfig::GetServerListRequest(hub_url);
  requests_.push_back(request);
  co_await request;
  std::erase(requests_, request);
  OnServerListDownloaded(region, hub_url, request->text(), RegionConfig::IsServerList(*request));
}

engine::Button* RegionListUI::FindRowShowing(const std::string& regionName) const {
  // The header row shows column titles, never a hub.
  for (size_t i = 1; i < buttonServerRows.size(); ++i) {
    const engine::Ref<engine::Button>& row = buttonServerRows[i];
    if (!row) continue;
    const std::vector<engine::TextLabel*> texts = PickerTable::Texts(*row);
    // The name passed in is the regionName value, so the row's first text has to be that column.
    // If several rows show the same name, the first one is returned.
    if (!texts.empty() && texts.front()->text() == regionName) return row.get();
  }
  return nullptr;
}

void RegionListUI::OnServerListDownloaded(const std::string& region, const std::string& /*hub_url*/,
                                          const std::string& result, bool success) {
  const double elapsed = engine::Time::realtimeSinceStartup() - regionDownloadStart;
  // Half the request's time: one way of the round trip.
  const auto ping = static_cast<int32_t>((elapsed * 0.5 + 0.0005) * 1000.0);
  engine::Debug::Log("OnServerListDownloaded: " + region + " in " + std::to_string(ping) + "ms" +
                     (success ? "(OK)" : "(FAILED)"));
  engine::Debug::Log(result);

  const std::vector<std::string> lines = RegionConfig::SplitServerList(result);
  engine::Button* row = FindRowShowing(region);
  // The column titles are in lines[1], so a list needs at least two lines to be read.
  if (lines.size() > 1 && success) {
    const std::vector<std::string> header = RegionConfig::SplitServerRow(lines[1]);
    const char* summed[] = {"playersNow", "playersMax", "playersTotal"};
    int64_t sums[3] = {0, 0, 0};
    for (size_t line = 2; line + 1 < lines.size(); ++line) {
      const std::vector<std::string> values = RegionConfig::SplitServerRow(lines[line]);
      for (size_t i = 0; i < 3; ++i) {
        const int32_t column = RegionConfig::ColumnOf(header, summed[i]);
        if (column < 0 || static_cast<size_t>(column) >= values.size()) continue;
        if (const auto count = RegionConfig::ParseInt32(values[static_cast<size_t>(column)])) {
          sums[i] += *count;
        } else {
          engine::Debug::LogWarning("OnServerListDownloaded: " + region + ": " + summed[i] + " \"" +
                                    values[static_cast<size_t>(column)] + "\" is no number");
        }
      }
    }
    if (row) {
      // Title, header and closing line are no servers; a list without a closing line has none either.
      const size_t serversLive = lines.size() > 3 ? lines.size() - 3 : 0;
      SetText(*row, "ping", std::to_string(ping));
      SetText(*row, "serversLive", std::to_string(serversLive));
      for (size_t i = 0; i < 3; ++i) SetText(*row, summed[i], std::to_string(sums[i]));
      if (auto* background = row->GetComponent<engine::Image>()) {
        background->SetColor(isQuickestRegion ? kQuickestColor : kAnsweredColor);
      }
    }
  } else if (row) {
    SetText(*row, "ping", "X");
    for (const char* column : {"serversLive", "playersNow", "playersMax", "playersTotal"}) SetText(*row, column, "-");
    for (engine::TextLabel* text : PickerTable::Texts(*row)) text->SetColor(kFailedTextColor);
    if (auto* background = row->GetComponent<engine::Image>()) background->SetColor(kFailedColor);
  }
  // Cleared only after the row is coloured, so the first successful answer still sees it set. A
  // failed hub leaves it set for the next one.
  if (success) isQuickestRegion = false;
}

void RegionListUI::OnRegionRowClicked(engine::Button* button) {
  if (!button) return;
  engine::Debug::Log("OnRegionRowClicked: " + button->gameObject()->name());
  // A missing cell keeps the earlier address or region, while the display name falls back to "?".
  // The static homeServer and homeName are what the world picker reads, so they are set before its
  // scene loads.
  if (const auto hubURL = TextOf(*button, "hubURL")) RegionConfig::homeServer = RegionConfig::protocol + *hubURL;
  if (const auto region = TextOf(*button, "region")) ServerConfig::configData.serverRegion = *region;
  RegionConfig::homeName =
      TextOf(*button, "regionName").value_or("?") + " served from " + TextOf(*button, "hubName").value_or("?");
  engine::PlayerPrefs::SetString("serverRegion", ServerConfig::configData.serverRegion);
  engine::PlayerPrefs::SetString("homeServer", RegionConfig::homeServer);
  engine::PlayerPrefs::SetString("homeName", RegionConfig::homeName);
  engine::PlayerPrefs::Save();
  engine::Debug::Log("Connect to " + RegionConfig::homeServer);
  engine::SceneManager::LoadScene("WorldPicker");
}

void RegionListUI::OnRefreshClicked() {
  // The routines go first: an aborted request would otherwise report a failed hub.
  StopAllCoroutines();
  for (const auto& request : requests_) request->Abort();
  requests_.clear();
  GetServerList();
}

void RegionListUI::ClearRows() { PickerTable::ClearRows(buttonServerRows); }

// Lists the scene references and the callable methods by name. The rows and the measurement's
// state are left out, as they are built at run time.
VANTREL_REFLECT(RegionListUI) {
  type.Field("regionConfig", &RegionListUI::regionConfig);
  type.Field("content", &RegionListUI::content);
  type.Field("buttonServerRow", &RegionListUI::buttonServerRow);
  type.Method("OnRegionListDownloaded", &RegionListUI::OnRegionListDownloaded);
  type.Method("GetServerList", &RegionListUI::GetServerList);
  type.Method("OnRegionRowClicked", &RegionListUI::OnRegionRowClicked);
  type.Method("OnRefreshClicked", &RegionListUI::OnRefreshClicked);
  type.Method("ClearRows", &RegionListUI::ClearRows);
}
