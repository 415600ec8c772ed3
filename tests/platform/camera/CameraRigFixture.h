/*
 * Supplies the builders camera tests assemble a scene from: a target to follow, a rig aimed at it,
 * an input stub attached to that rig, and a camera object with a brain. Tests set values on these,
 * run frames through the engine fixture and read back the transforms and the stub's call count.
 * The live rig and the screen size are static, so the fixture resets them on both sides of each
 * test.
 */
#pragma once
// Rigs, targets and an output camera on an engine with a manual clock, plus a look provider whose
// per-frame answers the test sets.

#include <string>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/IInputAxisProvider.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/Screen.h"
#include "support/EngineFixture.h"

namespace camera_test {

class FakeAxisProvider : public engine::MonoBehaviour, public engine::IInputAxisProvider {
 public:
  // Counts the call before checking the index, so questions about an axis outside 0 to 2 are
  // counted too and get 0.
  float GetAxisValue(int axis) override {
    ++calls;
    return axis >= 0 && axis < 3 ? values[axis] : 0;
  }
  float values[3] = {0, 0, 0};
  int calls = 0;
};

class CameraRigTest : public test_support::EngineTest {
 protected:
  CameraRigTest() {
    engine::VirtualCamera::ResetStatics();
    engine::Screen::ResetStatics();
  }
  // Runs before the base fixture's destructor, so nothing static outlives the test.
  ~CameraRigTest() override {
    engine::VirtualCamera::ResetStatics();
    engine::Screen::ResetStatics();
  }

  static engine::Transform* Target(const std::string& name, const engine::Vector3& position, float yawDegrees = 0) {
    engine::Transform* t = engine::GameObject::Create(name)->transform();
    t->SetPositionAndRotation(position, engine::Quaternion::Euler(0, yawDegrees, 0));
    return t;
  }

  // Follow and look-at share one target; a test that needs them apart changes one afterwards.
  static engine::FreeLookCamera* Rig(const std::string& name, engine::Transform* target, int priority = 10) {
    auto* rig = engine::GameObject::Create(name)->AddComponent<engine::FreeLookCamera>();
    rig->SetFollow(target);
    rig->SetLookAt(target);
    rig->SetPriority(priority);
    return rig;
  }

  // The stub goes on the rig's own object, which takes ownership of it. The returned pointer is
  // only borrowed, and the cast holds because the component passed in is exactly that type.
  static FakeAxisProvider* Provider(engine::Component* rig) {
    return static_cast<FakeAxisProvider*>(rig->gameObject()->AddComponent(std::make_unique<FakeAxisProvider>()));
  }

  static engine::CameraBrain* Output(const std::string& name = "Main Camera") {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->AddComponent<engine::Camera>();
    return object->AddComponent<engine::CameraBrain>();
  }
};

}  // namespace camera_test
