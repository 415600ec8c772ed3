/*
 * Moves the client's scene objects to the pose predicted for the current frame and deals with
 * those whose state has gone stale. SyncMovingObjects refreshes the frustum planes once, then
 * walks the registry and the prediction states by the same index. A fresh state poses and
 * activates its object; a stale one leaves it frozen, fading or inactive, depending on its cull
 * flags, its RagDoll and whether the camera can see it. Debug circles can follow the objects'
 * radii.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "connection/ClientCore.h"
#include "events/RagDoll.h"
#include "platform/components/CameraFrustum.h"
#include "platform/components/LineRenderer.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/FrameNumbers.h"
#include "replication/SceneStateClient.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Points of a radius circle: smooth enough at debug-view sizes.
constexpr int32_t RadiusCircleSegments = 32;
constexpr float RadiusLineWidth = 0.02f;
// Side, bottom, top and near planes; objects beyond the far plane stay where they are.
constexpr size_t CulledPlanes = 5;

// A green horizontal circle of radius r around `centre`, on a line renderer added the first time.
void DrawRadiusCircle(GameObject& marker, const Vector3& centre, float r) {
  auto* line = marker.GetComponent<engine::LineRenderer>();
  if (!line) {
    line = marker.AddComponent<engine::LineRenderer>();
    line->SetUseWorldSpace(true);
    line->SetLoop(true);
    line->SetStartWidth(RadiusLineWidth);
    line->SetEndWidth(RadiusLineWidth);
    line->SetStartColor(engine::Color::green());
    line->SetEndColor(engine::Color::green());
    line->SetPositionCount(RadiusCircleSegments);
  }
  for (int32_t i = 0; i < RadiusCircleSegments; ++i) {
    // Loop mode joins the last point to the first, so the points stop one step short of a full
    // turn: i = 31 lies at 348.75 degrees.
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / RadiusCircleSegments;
    line->SetPosition(i, centre + Vector3(std::cos(angle) * r, 0, std::sin(angle) * r));
  }
}

// Null for an id beyond the marker list as well as for an empty entry, so callers need just one
// check.
GameObject* RadiusMarker(size_t id) {
  return id < SceneStateClient::radiusGameObjects.size() ? SceneStateClient::radiusGameObjects[id].get() : nullptr;
}

}  // namespace

void SceneStateClient::InitCanSee() {
  // Without a camera the planes of the last call stay in use.
  if (engine::Camera* camera = cameraClient.get()) planes = engine::CalculateFrustumPlanes(*camera);
}

bool SceneStateClient::CanSee(const Vector3& position, float r) const {
  for (size_t i = 0; i < CulledPlanes; ++i) {
    const engine::Plane& plane = planes[i];
    // The sphere is out of view once its centre lies more than r behind one plane: a signed
    // distance of -3 with r = 2 gives -1 and hides it, with r = 4 gives 1 and keeps it.
    if (Vector3::Dot(plane.normal, position) + plane.distance + r < 0) return false;
  }
  return true;
}

void SceneStateClient::SyncMovingObjects(ClientState& cs, float deltaTime) {
  InitCanSee();
  const int32_t F = frameCount;
  const int32_t oldestFresh = FrameSub(F, MaxFramesToInterpolate);
  const float dt = deltaTime;
  const float appearStep = engine::Time::deltaTime() * AppearSpeed;
  // The smallest size bounds the loop, so id is valid in each of these containers. A negative
  // count becomes 0 before the cast, which would otherwise turn it into a huge number.
  const size_t count = std::min({static_cast<size_t>(std::max(SceneState::movingObjectsCount, 0)),
                                 visibleObjectsState.size(), SceneState::movingObjects.size(), thrownObjError.size()});
  try {
    for (size_t id = 0; id < count; ++id) {
      PredictPosRotScale& st = visibleObjectsState[id];
      const ObjectInfo& info = SceneState::movingObjects[id];
      GameObject* obj = info.obj.get();
      if (!obj) {
        // Reported once per id; without the flag the message would repeat in each frame.
        if (!thrownObjError[id]) {
          ClientCore::ConsoleMessage("SyncMovingObjects: movingObjects[" + std::to_string(id) +
                                     "].obj is null on client - inactive in scene?");
          thrownObjError[id] = true;
        }
        continue;
      }
      engine::Transform* transform = obj->transform();

      // With F = 100 and a limit of 10 frames, states of frames 90 to 100 are fresh. When only
      // sent frames are shown, frame 100 alone is.
      const bool stale = st.replaced || st.currentFrame > F || st.currentFrame < oldestFresh ||
                         (cs.onlyShowSentFrames && st.currentFrame != F);
      if (!stale) {
        transform->SetLocalRotation(st.PredictRotation(F, dt));
        transform->SetPosition(st.PredictPosition(F, dt));
        if (drawObjectRadii) {
          if (GameObject* marker = RadiusMarker(id)) {
            const Vector3 centre = transform->position();
            marker->transform()->SetPosition(centre);
            DrawRadiusCircle(*marker, centre, info.radius);
          }
        }
        if (info.allowScale) {
          const float s = st.PredictScale(F, dt);
          // Clamping ends the growth at exactly 1, which is what the comparison relies on.
          if (st.appearTransition != 1) st.appearTransition = engine::Mathf::Clamp01(st.appearTransition + appearStep);
          const float a = st.appearTransition;
          // A new object grows sideways at full height: s = 2 and a = 0.25 give (0.5, 2, 0.5).
          transform->SetLocalScale(Vector3(s * a, s, s * a));
        }
        // Activated after posing, so it does not show up at its old place first.
        obj->SetActive(true);
      } else if (obj->activeSelf()) {
        const auto* ragdoll = obj->GetComponent<VantrelSync::RagDoll>();
        if (cs.onlyShowSentFrames) {
          obj->SetActive(false);
        } else if (!ragdoll || ragdoll->isEnabled) {
          if (SceneState::movingObjectsNeverCull[id]) {
            st.StopInterpolating();
          } else if (SceneState::movingObjectsAgressiveCull[id]) {
            // Hidden even inside the view, unlike the default case below.
            obj->SetActive(false);
          } else {
            // Stale objects get no further growth steps here, so one caught half grown would stay
            // thin; it jumps to full size instead.
            if (st.appearTransition != 1) {
              st.appearTransition = 1;
              // Objects that never receive a scale would be shrunk to nothing.
              if (info.allowScale) {
                const float s = st.PredictScale(F, dt);
                transform->SetLocalScale(Vector3(s, s, s));
              }
            }
            st.StopInterpolating();
            float r = info.radius;
            // One axis is enough because the scale is uniform once the transition is 1.
            if (info.allowScale) r *= transform->localScale().x;
            // An object that stopped updating inside the view stays frozen in place.
            if (!CanSee(transform->position(), r)) obj->SetActive(false);
          }
        } else {
          // A disabled RagDoll shrinks away in the reverse of its appearing and is deactivated at
          // 0.
          st.appearTransition = engine::Mathf::Clamp01(st.appearTransition - appearStep);
          const float a = st.appearTransition;
          if (a == 0) obj->SetActive(false);
          // A non-scalable object keeps its own scale (it never receives one) and just goes at the end.
          if (info.allowScale) {
            const float s = st.PredictScale(F, dt);
            // The last step restores the full scale, so the inactive object is not left flat.
            transform->SetLocalScale(a == 0 ? Vector3(s, s, s) : Vector3(s * a, s, s * a));
          }
        }
      }

      // Runs after the decisions above, so the marker follows what this pass did to its object.
      if (GameObject* marker = RadiusMarker(id)) {
        if (drawObjectRadii) {
          marker->SetActive(obj->activeInHierarchy());
          marker->SetName("ObjRadius" + std::to_string(id) + ": " + obj->name());
        } else {
          marker->SetActive(false);
        }
      }
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("SyncMovingObjects: ") + e.what());
  }
}
