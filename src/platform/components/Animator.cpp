/*
 * Keeps named boolean and trigger parameters, the name of the state last asked for, and a rest
 * pose for the bones below the object. Parameter definitions and their values sit in two vectors
 * that share an index, so code that adds or removes an entry in one must do the same in the other.
 * Gets and sets first search for the name or hash and log a warning when it is absent. Awake
 * records the pose and OnEnable writes it back, so a bone added after Awake is left alone.
 */
#include "platform/components/Animator.h"

#include <array>

#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

// Each entry is the CRC remainder of one byte value, worked out bit by bit from the lowest bit,
// which lets StringToHash take a whole byte per step.
std::array<uint32_t, 256> Crc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  // Blank text has to leave here, since substr would throw out_of_range with npos as its start.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// The register starts at all ones and is inverted at the end, so an empty name gives 0. Values
// with the top bit set turn negative in the cast, so an id below zero is valid, unlike an index
// from Find.
int32_t Animator::StringToHash(std::string_view name) {
  static const std::array<uint32_t, 256> table = Crc32Table();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : name) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
  return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

void Animator::AddParameter(const std::string& name, AnimatorControllerParameterType type) {
  // The first declaration of a name wins: a repeat returns before the type check, so it neither
  // changes the type nor warns.
  if (name.empty() || Find(name) >= 0) return;
  if (type != AnimatorControllerParameterType::Bool && type != AnimatorControllerParameterType::Trigger) {
    Debug::LogWarning("Animator: parameter '" + name + "' is neither a boolean nor a trigger; not added");
    return;
  }
  parameters_.push_back({name, type, StringToHash(name)});
  values_.push_back(false);
}

std::string Animator::parameterList() const {
  std::string list;
  for (const auto& p : parameters_) {
    if (!list.empty()) list += ",";
    list += p.name;
    if (p.type == AnimatorControllerParameterType::Trigger) list += ":Trigger";
  }
  return list;
}

// Splits at commas, then at an entry's first colon: " Run , Jump:Trigger,," gives a boolean Run
// and a trigger Jump, and the blank entries are skipped.
void Animator::SetParameterList(const std::string& list) {
  parameters_.clear();
  values_.clear();
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // Without a comma, substr(0, npos) takes the whole remainder, and the next line empties rest
    // so that the loop ends.
    const std::string entry = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry.empty()) continue;
    const size_t colon = entry.find(':');
    const std::string name = Trim(entry.substr(0, colon));
    const std::string kind = colon == std::string::npos ? "Bool" : Trim(entry.substr(colon + 1));
    if (kind == "Bool")
      AddParameter(name, AnimatorControllerParameterType::Bool);
    else if (kind == "Trigger")
      AddParameter(name, AnimatorControllerParameterType::Trigger);
    else
      Debug::LogWarning("Animator: parameter '" + name + "' has unknown type '" + kind + "'; not added");
  }
}

int Animator::Find(const std::string& name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::Find(int32_t id) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].nameHash == id) return static_cast<int>(i);
  return -1;
}

void Animator::Missing(const std::string& name) { Debug::LogWarning("Parameter '" + name + "' does not exist."); }

bool Animator::GetBool(const std::string& name) const {
  const int i = Find(name);
  if (i < 0) Missing(name);
  // The index is tested first so that -1 never reaches values_, where the cast would turn it into
  // a huge index.
  return i >= 0 && values_[static_cast<size_t>(i)];
}

bool Animator::GetBool(int32_t id) const {
  const int i = Find(id);
  if (i < 0) Missing("Hash " + std::to_string(id));
  return i >= 0 && values_[static_cast<size_t>(i)];
}

void Animator::SetBool(const std::string& name, bool value) {
  const int i = Find(name);
  if (i < 0)
    Missing(name);
  else
    values_[static_cast<size_t>(i)] = value;
}

void Animator::SetBool(int32_t id, bool value) {
  const int i = Find(id);
  if (i < 0)
    Missing("Hash " + std::to_string(id));
  else
    values_[static_cast<size_t>(i)] = value;
}

void Animator::Play(const std::string& stateName) { currentState_ = stateName; }

void Animator::Awake() {
  transform()->VisitDepthFirst([this](Transform* t) {
    // The animator's own transform is left out, so enabling resets the bones but does not move the
    // object itself.
    if (t != transform()) restPose_.push_back({t, t->localPosition(), t->localRotation()});
    return true;
  });
}

void Animator::OnEnable() {
  for (const BonePose& pose : restPose_) {
    if (!pose.bone) continue;
    pose.bone->SetLocalPosition(pose.localPosition);
    pose.bone->SetLocalRotation(pose.localRotation);
  }
}

void Animator::OnDisable() {
  // assign keeps the length, which clear() would not, and the indexes from Find depend on it.
  if (!keepStateOnDisable_) values_.assign(values_.size(), false);
}

VANTREL_DEFINE_ENUM(AnimatorControllerParameterType, {"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9})
VANTREL_DEFINE_ENUM(AnimatorCullingMode, {"AlwaysAnimate", 0}, {"CullUpdateTransforms", 1}, {"CullCompletely", 2})

VANTREL_REFLECT(Animator) {
  type.Property("parameters", &Animator::parameterList, &Animator::SetParameterList);
  type.Property("parameterCount", &Animator::parameterCount);
  type.Property("speed", &Animator::speed, &Animator::SetSpeed);
  type.Property("applyRootMotion", &Animator::applyRootMotion, &Animator::SetApplyRootMotion);
  type.Property("cullingMode", &Animator::cullingMode, &Animator::SetCullingMode);
  type.Property("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable,
                &Animator::SetKeepAnimatorStateOnDisable);
  // GetBool and the three methods after it are overloaded on name and id; the casts pick the name
  // versions, as a bare member pointer would be ambiguous.
  type.Method("GetBool", static_cast<bool (Animator::*)(const std::string&) const>(&Animator::GetBool));
  type.Method("SetBool", static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::SetBool));
  type.Method("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::SetTrigger));
  type.Method("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::ResetTrigger));
  type.Method("Play", &Animator::Play);
  type.Method("StopPlayback", &Animator::StopPlayback);
}

}  // namespace engine
