#pragma once
// Components for engine tests: one that records its hooks, one with a field of every kind content and
// cloning must carry, one with handlers for bound events.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/InputAction.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeOf.h"

namespace test_support {

// Every hook appends "<object name>.<hook>" to the shared journal.
class HookRecorder : public engine::MonoBehaviour {
  VANTREL_TYPE(HookRecorder, engine::MonoBehaviour)

 public:
  static std::vector<std::string>& journal();

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

 private:
  void Note(const char* hook) { journal().push_back(name() + "." + hook); }
};

enum class Mood : int32_t { Calm = 0, Busy = 3, Angry = 7 };
VANTREL_DECLARE_ENUM(Mood);

// Plain data with reflected fields, a property with a setter, statics and methods.
class Sample : public engine::MonoBehaviour {
  VANTREL_TYPE(Sample, engine::MonoBehaviour)

 public:
  int32_t count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  engine::Vector3 offset;
  engine::Color tint;
  Mood mood = Mood::Calm;
  uint8_t level = 0;
  engine::Transform* target = nullptr;
  Sample* partner = nullptr;

  float doubledSpeed() const { return speed * 2; }
  void SetDoubledSpeed(float value) { speed = value / 2; }

  int32_t Add(int32_t a, int32_t b) const { return a + b; }
  void Rename(std::string text) { label = std::move(text); }
  void Fail() { throw std::runtime_error("sample failure"); }

  static inline int32_t instances = 0;
  static int32_t Twice(int32_t x) { return 2 * x; }
};

// A Sample that adds one field, to show inherited members follow declared ones.
class DerivedSample : public Sample {
  VANTREL_TYPE(DerivedSample, Sample)

 public:
  double extra = 0;
};

// Handlers of every argument form a bound event can give: each call appends "<method>(<argument>)" to
// `calls`, objects by name.
class Handlers : public engine::MonoBehaviour {
  VANTREL_TYPE(Handlers, engine::MonoBehaviour)

 public:
  std::vector<std::string> calls;

  void OnPressed() { calls.push_back("OnPressed()"); }
  void OnComponent(engine::Component* control);
  void OnObject(engine::GameObject* object);
  void OnFlag(bool on) { calls.push_back(std::string("OnFlag(") + (on ? "true" : "false") + ")"); }
  void OnIndex(int32_t index) { calls.push_back("OnIndex(" + std::to_string(index) + ")"); }
  void OnAmount(float amount);
  void OnText(const std::string& text) { calls.push_back("OnText(" + text + ")"); }
  // "OnContext(<action> <phase>)".
  void OnContext(const engine::InputAction::CallbackContext& context);
  void OnPair(int32_t a, int32_t b) { calls.push_back("OnPair(" + std::to_string(a + b) + ")"); }
  void Fail() { throw std::runtime_error("handler failure"); }
};

// Registers the test types so content can name them.
void RegisterTestTypes();

}  // namespace test_support
