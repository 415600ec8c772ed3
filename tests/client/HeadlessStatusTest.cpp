// The status's ragdolls: every active character's, by object id, with this client's avatar marked.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "client/HeadlessStatus.h"
#include "connection/QuietClientCore.h"
#include "events/RagDoll.h"
#include "events/VantrelSyncReceiver.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;
using nlohmann::json;
using VantrelSync::RagDoll;

// The ragdoll statics are reset before and after each test, so characters of one test cannot
// appear in another's status.
class HeadlessStatusTest : public test_support::EngineTest {
 protected:
  HeadlessStatusTest() {
    SceneState::ResetStatics();
    RagDoll::ResetStatics();
  }
  ~HeadlessStatusTest() override { RagDoll::ResetStatics(); }

  // A character registered under `id`, started (animated).
  static RagDoll* Character(int16_t id) {
    GameObject* object = GameObject::Create("Character " + std::to_string(id));
    // The object stays off while it is assembled, so its id is already set when the ragdoll
    // becomes active.
    object->SetActive(false);
    object->AddComponent<VantrelSync::VantrelSyncReceiver>()->objId = id;
    auto* ragdoll = object->AddComponent<RagDoll>();
    object->SetActive(true);
    return ragdoll;
  }
};

TEST_F(HeadlessStatusTest, ListsTheRagdollOfEveryActiveCharacterByIdWithItsState) {
  // The ids are created as 7, 3, 9, 5, so a list in creation order would not match the sorted one
  // expected.
  RagDoll* own = Character(7);
  RagDoll* falling = Character(3);
  RagDoll* frozen = Character(9);
  RagDoll* away = Character(5);
  Frame();
  falling->Die();
  frozen->Die();
  // This character has died as well, but being frozen takes precedence over falling in the
  // reported state.
  frozen->isFrozen = true;
  // An inactive character is left out completely, so id 5 is missing from the result.
  away->gameObject()->SetActive(false);

  // The core's object stays off: only its client state is read.
  GameObject* client = GameObject::Create("Client");
  client->SetActive(false);
  auto* core = client->AddComponent<QuietClientCore>();
  core->clientState = std::make_unique<ClientState>();
  // The avatar is recognised by its game object, which marks id 7 and no other.
  core->clientState->objAvatar = own->gameObject();

  const json status = json::parse(HeadlessStatus::Capture(core, 60).ToJson());
  EXPECT_EQ(status["ragdolls"], json::parse(R"([{"id": 3, "avatar": false, "state": "falling"},
                                                 {"id": 7, "avatar": true, "state": "animated"},
                                                 {"id": 9, "avatar": false, "state": "frozen"}])"));
  // Without characters the field is an empty array, not null, so a consumer can loop over it
  // unconditionally.
  EXPECT_EQ(json::parse(HeadlessStatus().ToJson())["ragdolls"], json::array());
}

}  // namespace
