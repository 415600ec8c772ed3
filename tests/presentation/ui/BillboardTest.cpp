// A billboard takes the client camera's rotation every frame, also after the core has made a new client
// state for a new connection.

#include <gtest/gtest.h>

#include <memory>

#include "connection/QuietClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "presentation/ui/Billboard.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Quaternion;

namespace {

// A client core that never connects: the billboard only reads its client state.
class StillCore : public QuietClientCore {
 public:
  // The lifecycle methods are emptied so that the frames run by the test do no core work; the test
  // supplies the client state itself.
  void Start() override {}

 protected:
  void Awake() override {}
  void Update() override {}
  void LateUpdate() override {}
  void OnDestroy() override {}
};

class BillboardTest : public test_support::EngineTest {
 protected:
  // A plain object with a rotation is enough, since only the transform is compared.
  static GameObject* Camera(const Quaternion& rotation) {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->transform()->SetRotation(rotation);
    return camera;
  }
};

TEST_F(BillboardTest, TakesTheClientCamerasRotationEveryFrame) {
  auto* core = GameObject::Create("Client")->AddComponent<StillCore>();
  // Set by hand because the emptied Awake and Start create no state.
  core->clientState = std::make_unique<ClientState>();
  GameObject* camera = Camera(Quaternion::Euler(10, 20, 0));
  core->clientState->objClientCamera = camera;
  GameObject* tag = GameObject::Create("NameTag");
  tag->AddComponent<Billboard>();
  Frame();
  EXPECT_EQ(tag->transform()->rotation(), camera->transform()->rotation());

  camera->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  Frame();
  EXPECT_EQ(tag->transform()->rotation(), camera->transform()->rotation());

  // The assignment destroys the previous state. A billboard that kept a pointer to the old state
  // or its camera would go on showing the 90 degree turn instead of the spectator's 30 degree
  // pitch.
  core->clientState = std::make_unique<ClientState>();  // a new connection
  GameObject* spectator = Camera(Quaternion::Euler(30, 0, 0));
  core->clientState->objClientCamera = spectator;
  Frame();
  EXPECT_EQ(tag->transform()->rotation(), spectator->transform()->rotation());
}

// There is no client core at all here, so the lookup has to cope with finding none.
TEST_F(BillboardTest, WithoutAClientCameraItStaysAsItIs) {
  GameObject* tag = GameObject::Create("NameTag");
  // A rotation other than identity, so that a reset to the default would be noticed.
  tag->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  tag->AddComponent<Billboard>();
  Frame();
  EXPECT_EQ(tag->transform()->rotation(), Quaternion::Euler(0, 45, 0));
}

}  // namespace
