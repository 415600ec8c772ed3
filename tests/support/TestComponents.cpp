/*
 * Describes the test components and the Mood enum to the reflection system and holds the journal
 * that HookRecorder instances share. RegisterTestTypes requests the static type of each component.
 */
#include "support/TestComponents.h"

#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"

using test_support::DerivedSample;
using test_support::HookRecorder;
using test_support::Sample;

namespace test_support {
VANTREL_DEFINE_ENUM(Mood, {"Calm", 0}, {"Busy", 3}, {"Angry", 7})
}  // namespace test_support

// Created on first use and shared by the whole process, so entries from one test remain until a
// caller clears them through the returned reference.
std::vector<std::string>& HookRecorder::journal() {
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
  // Has no storage of its own: setting 6 stores a speed of 3, and reading doubles it back to 6.
  type.Property("doubledSpeed", &Sample::doubledSpeed, &Sample::SetDoubledSpeed);
  type.StaticField("instances", &Sample::instances);
  type.Method("Add", &Sample::Add);
  type.Method("Rename", &Sample::Rename);
  type.Method("Fail", &Sample::Fail);
  type.Method("Twice", &Sample::Twice);
}

VANTREL_REFLECT(DerivedSample) { type.Field("extra", &DerivedSample::extra); }

void test_support::RegisterTestTypes() {
  HookRecorder::StaticType();
  Sample::StaticType();
  DerivedSample::StaticType();
}
