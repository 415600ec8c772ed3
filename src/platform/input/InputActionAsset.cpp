/*
 * Builds a set of action maps from JSON text, then serves lookups and switches over the whole set.
 * Parsing runs top down: the document, each map with its actions ahead of its bindings, then the
 * control schemes; a field of the wrong kind ends it with std::invalid_argument. Maps stay in the
 * order they were added, and lookups and listings follow that order. The binding mask and device
 * list are held here, and setting either makes the enabled actions find their controls again.
 */
#include "platform/input/InputActionAsset.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/services/Debug.h"

namespace engine {

namespace {

using nlohmann::json;

// A missing key and an explicit null both read as an empty string, so callers that need a value
// must test for empty themselves.
std::string Text(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::invalid_argument(std::string("input actions: \"") + key + "\" is not a string");
  return it->get<std::string>();
}

bool Flag(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw std::invalid_argument(std::string("input actions: \"") + key + "\" is not a boolean");
  return it->get<bool>();
}

// The result refers into the parsed document, which must outlive any loop over it. The static
// empty array gives a missing or null list something lasting to refer to.
const json& List(const json& object, const char* key) {
  static const json empty = json::array();
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return empty;
  if (!it->is_array()) throw std::invalid_argument(std::string("input actions: \"") + key + "\" is not a list");
  return *it;
}

// Matching is exact, so "button" throws, and so does an empty type: the caller has to put in the
// default first.
InputActionType ParseType(const std::string& type, const std::string& action) {
  if (type == "Value") return InputActionType::Value;
  if (type == "Button") return InputActionType::Button;
  if (type == "PassThrough") return InputActionType::PassThrough;
  throw std::invalid_argument("input actions: action '" + action + "' has unknown type '" + type + "'");
}

// The map joins the asset before its contents are read, so a throw further down leaves it half
// filled. FromJson then drops the whole asset.
void ReadMap(InputActionAsset& asset, const json& m) {
  if (!m.is_object()) throw std::invalid_argument("input actions: a map is not an object");
  const std::string mapName = Text(m, "name");
  if (mapName.empty()) throw std::invalid_argument("input actions: a map has no name");
  if (asset.FindActionMap(mapName)) throw std::invalid_argument("input actions: map '" + mapName + "' appears twice");
  InputActionMap* map = asset.AddActionMap(mapName, Text(m, "id"));
  for (const json& a : List(m, "actions")) {
    if (!a.is_object()) throw std::invalid_argument("input actions: an action of '" + mapName + "' is not an object");
    const std::string name = Text(a, "name");
    if (name.empty()) throw std::invalid_argument("input actions: an action of '" + mapName + "' has no name");
    if (map->FindAction(name))
      throw std::invalid_argument("input actions: action '" + name + "' appears twice in '" + mapName + "'");
    const std::string type = Text(a, "type");
    map->AddAction(name, Text(a, "id"), ParseType(type.empty() ? "Value" : type, name), Text(a, "expectedControlType"),
                   Flag(a, "initialStateCheck"));
  }
  // Bindings come after all actions so that their action names can be checked. List order matters,
  // because a composite is followed by its parts.
  for (const json& b : List(m, "bindings")) {
    if (!b.is_object()) throw std::invalid_argument("input actions: a binding of '" + mapName + "' is not an object");
    InputBinding binding;
    binding.name = Text(b, "name");
    binding.id = Text(b, "id");
    binding.path = Text(b, "path");
    binding.interactions = Text(b, "interactions");
    binding.processors = Text(b, "processors");
    binding.groups = Text(b, "groups");
    binding.action = Text(b, "action");
    binding.isComposite = Flag(b, "isComposite");
    binding.isPartOfComposite = Flag(b, "isPartOfComposite");
    // An unknown action name only logs a warning and the binding is still added; an empty name
    // passes without one.
    if (!binding.action.empty() && !map->FindAction(binding.action))
      Debug::LogWarning("InputActionAsset: binding '" + binding.path + "' in map '" + mapName + "' names no action '" +
                        binding.action + "'");
    map->AddBinding(std::move(binding));
  }
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const std::string& text) {
  json document;
  // Syntax errors are turned into std::invalid_argument, so callers handle one exception type for
  // bad text and bad structure alike.
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::invalid_argument(std::string("input actions: not JSON: ") + e.what());
  }
  if (!document.is_object()) throw std::invalid_argument("input actions: the description is not an object");
  auto asset = std::make_unique<InputActionAsset>(Text(document, "name"));
  for (const json& m : List(document, "maps")) ReadMap(*asset, m);
  for (const json& s : List(document, "controlSchemes")) {
    if (!s.is_object()) throw std::invalid_argument("input actions: a control scheme is not an object");
    // Names and groups are not checked here; missing ones become empty strings.
    InputControlScheme scheme{Text(s, "name"), Text(s, "bindingGroup"), {}};
    for (const json& d : List(s, "devices")) {
      if (!d.is_object()) throw std::invalid_argument("input actions: a scheme device is not an object");
      scheme.deviceRequirements.push_back({Text(d, "devicePath"), Flag(d, "isOptional")});
    }
    asset->controlSchemes_.push_back(std::move(scheme));
  }
  return asset;
}

InputActionMap* InputActionAsset::AddActionMap(std::string name, std::string id) {
  // Each map has its own heap allocation, so the plain pointers in mapList_ stay valid when maps_
  // grows.
  maps_.push_back(std::make_unique<InputActionMap>(this, std::move(name), std::move(id)));
  mapList_.push_back(maps_.back().get());
  return mapList_.back();
}

std::vector<InputAction*> InputActionAsset::actions() const {
  std::vector<InputAction*> all;
  for (const InputActionMap* map : mapList_) all.insert(all.end(), map->actions().begin(), map->actions().end());
  return all;
}

InputActionMap* InputActionAsset::FindActionMap(const std::string& name, bool throwIfNotFound) const {
  for (InputActionMap* map : mapList_)
    if (map->name() == name) return map;
  if (throwIfNotFound) throw std::invalid_argument("Cannot find action map '" + name + "' in '" + name_ + "'");
  return nullptr;
}

InputAction* InputActionAsset::FindAction(const std::string& nameOrPath, bool throwIfNotFound) const {
  // Only the first slash separates: "UI/Navigate" looks for "Navigate" in map "UI", and "A/B/C"
  // for "B/C" in map "A".
  const size_t slash = nameOrPath.find('/');
  InputAction* found = nullptr;
  if (slash != std::string::npos) {
    if (const InputActionMap* map = FindActionMap(nameOrPath.substr(0, slash)))
      found = map->FindAction(nameOrPath.substr(slash + 1));
  } else {
    // When several maps have an action of this name, the earliest added map wins.
    for (const InputActionMap* map : mapList_)
      if ((found = map->FindAction(nameOrPath))) break;
  }
  if (!found && throwIfNotFound)
    throw std::invalid_argument("Cannot find action '" + nameOrPath + "' in '" + name_ + "'");
  return found;
}

void InputActionAsset::Enable() {
  for (InputActionMap* map : mapList_) map->Enable();
}

void InputActionAsset::Disable() {
  for (InputActionMap* map : mapList_) map->Disable();
}

void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
  // The new mask must be stored before the refresh, which is what makes enabled actions pick their
  // controls anew.
  bindingMask_ = std::move(group);
  RefreshActions();
}

void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  devices_ = std::move(devices);
  RefreshActions();
}

void InputActionAsset::RefreshActions() {
  for (InputAction* action : actions())
    if (action->enabled()) action->Refresh();
}

}  // namespace engine
