/*
 * Registers the test components with the reflection system and defines handlers that log their
 * calls. Each VANTREL_REFLECT block ties member names, as strings, to C++ members. The handlers
 * append a line of text to their object's call list, with the argument written out, so a test can
 * compare both which handler ran and what it received.
 */
#include "support/TestComponents.h"

#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"

using test_support::DerivedSample;
using test_support::Handlers;
using test_support::HookRecorder;
using test_support::Sample;

namespace test_support {
// The values have gaps, so position and value differ: Busy is second in the list but has the value
// 3.
VANTREL_DEFINE_ENUM(Mood, {"Calm", 0}, {"Busy", 3}, {"Angry", 7})
}  // namespace test_support

std::vector<std::string>& HookRecorder::journal() {
  // One list for the whole process, created on first use. Entries stay from one test to the next
  // until something clears them.
  static std::vector<std::string> entries;
  return entries;
}

VANTREL_REFLECT(HookRecorder) {}

VANTREL_REFLECT(Sample) {
  type.Field("count", &Sample::count);
  type.Field("speed", &Sample::speed);
  type.Field("flag", &Sample::flag);
  type.Field("label", &Sample::label);
  type.Field("offset", &Sample::offset);
  type.Field("tint", &Sample::tint);
  type.Field("mood", &Sample::mood);
  type.Field("level", &Sample::level);
  type.Field("target", &Sample::target);
  type.Field("partner", &Sample::partner);
  // Goes through a getter and a setter, unlike the fields above, which are bound straight to data
  // members.
  type.Property("doubledSpeed", &Sample::doubledSpeed, &Sample::SetDoubledSpeed);
  type.StaticField("instances", &Sample::instances);
  type.Method("Add", &Sample::Add);
  type.Method("Rename", &Sample::Rename);
  type.Method("Fail", &Sample::Fail);
  type.Method("Twice", &Sample::Twice);
}

VANTREL_REFLECT(DerivedSample) { type.Field("extra", &DerivedSample::extra); }

void Handlers::OnComponent(engine::Component* control) {
  calls.push_back("OnComponent(" + (control ? control->GetType().name() + " " + control->name() : "null") + ")");
}

void Handlers::OnObject(engine::GameObject* object) {
  calls.push_back("OnObject(" + (object ? object->name() : "null") + ")");
}

void Handlers::OnAmount(float amount) {
  std::ostringstream text;
  // Stream formatting drops trailing zeros: 2.0f is logged as "OnAmount(2)" and 0.5f as
  // "OnAmount(0.5)".
  text << amount;
  calls.push_back("OnAmount(" + text.str() + ")");
}

void Handlers::OnContext(const engine::InputAction::CallbackContext& context) {
  const char* phase = context.phase == engine::InputActionPhase::Started     ? "started"
                      : context.phase == engine::InputActionPhase::Performed ? "performed"
                      : context.phase == engine::InputActionPhase::Canceled  ? "canceled"
                                                                             : "other";
  // An action named Jump in its started phase gives "OnContext(Jump started)"; a context without
  // an action gives "none" as the name.
  calls.push_back("OnContext(" + (context.action ? context.action->name() : std::string("none")) + " " + phase + ")");
}

VANTREL_REFLECT(Handlers) {
  type.Method("OnPressed", &Handlers::OnPressed);
  type.Method("OnComponent", &Handlers::OnComponent);
  type.Method("OnObject", &Handlers::OnObject);
  type.Method("OnFlag", &Handlers::OnFlag);
  type.Method("OnIndex", &Handlers::OnIndex);
  type.Method("OnAmount", &Handlers::OnAmount);
  type.Method("OnText", &Handlers::OnText);
  type.Method("OnContext", &Handlers::OnContext);
  type.Method("OnPair", &Handlers::OnPair);
  type.Method("Fail", &Handlers::Fail);
}

void test_support::RegisterTestTypes() {
  HookRecorder::StaticType();
  Handlers::StaticType();
  Sample::StaticType();
  DerivedSample::StaticType();
}
