#pragma once
// The server-side description of a world: what the server creates on top of the shared scene and how
// its props move. It lives in resources/scenes/<World>.server.json, next to the scene, so the client
// never meets these settings (or component types it does not know) in the content it loads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"

namespace devserver::world {

// A pool event: <template>s/<template>_0 .. _<count-1> under the spawn root.
struct PoolPlan {
  std::string templateName;
  int count = 0;
};

// Objects are named by their registry path (scene path, or pool path such as "Balls/Ball_0").
struct WalkerPlan {
  std::string path;
  float speed = 1;                      // metres per second along the patrol
  std::vector<engine::Vector3> points;  // visited in order, then back to the first
};

struct SpinnerPlan {
  std::string path;
  float degreesPerSecond = 90;
  engine::Vector3 axis = engine::Vector3::up();
};

struct PulserPlan {
  std::string path;
  float minScale = 0.5f;
  float maxScale = 1.5f;
  float period = 2;  // seconds for one grow-and-shrink
};

// Every member of a pool circles a centre, spread evenly, bobbing up and down.
struct OrbitPlan {
  std::string pool;  // template name of a pool above
  engine::Vector3 center;
  float radius = 3;
  float degreesPerSecond = 30;
  float bounce = 0;  // height of the bob in metres
};

// A prop whose box collider kills the players it touches, kicking the nearest bone with `impulse`
// (newton seconds) the way the prop moves.
struct HazardPlan {
  std::string path;
  float impulse = 6;
};

// Every `period` seconds the next value goes out (animation, clip or material id), round and round.
struct CyclePlan {
  std::string path;
  float period = 1;
  std::vector<int> values;
};

struct WorldPlan {
  // Scenes loaded additively after the world scene, in order.
  std::vector<std::string> extraScenes;
  // Bounds for sound positions and the client's camera codes.
  engine::Vector3 worldMin{-50, -10, -50};
  engine::Vector3 worldMax{50, 40, 50};
  std::vector<PoolPlan> pools;
  // Where avatars appear, taken in turn; the ground height of walking avatars is the point's y.
  std::vector<engine::Vector3> spawnPoints{{0, 0.5f, 0}};
  // The camera of a spectator that follows nobody.
  engine::Vector3 spectatorPosition{0, 15, -30};
  engine::Vector3 spectatorLookAt{0, 0, 0};
  float walkSpeed = 3;
  std::vector<WalkerPlan> walkers;
  std::vector<SpinnerPlan> spinners;
  std::vector<PulserPlan> pulsers;
  std::vector<OrbitPlan> orbits;
  std::vector<HazardPlan> hazards;
  std::vector<CyclePlan> animations, sounds, materials;

  // Every field is optional; a wrong type, an unknown key or a bad value is an error naming it.
  static std::optional<WorldPlan> Parse(std::string_view json, std::string& error);
};

}  // namespace devserver::world
