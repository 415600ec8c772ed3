#pragma once
// The process-wide registry of synchronised scene objects: 16-bit ids agreed with the server through the
// hashes of the objects' name paths, and what culling, priority and scaling need per moving object.
// Almost everything is static, shared by every client instance of the process and owned by the first
// instance created.
//
// Ids: moving objects 0 .. 4094, stationary objects 4095 + their index in the stationary list (up to
// 8190), -1 none or a failed registration. Failures are error-log lines and -1; nothing is thrown.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Vector3.h"
#include "replication/ObjectInfo.h"

class SceneState {
 public:
  static constexpr int16_t maxMovingObjects = 4095;
  static constexpr int16_t FirstStationaryId = 4095;
  static constexpr int16_t LastStationaryId = 8190;
  // One slot more than there are moving ids, as the server's tables are sized.
  static constexpr size_t TableSize = 4096;

  // This process is a server; the client core clears it before anything is registered.
  static inline bool isServer = true;
  // A world scene has been loaded.
  static inline bool loadedScene = false;
  // Log the asset warnings (objects that cannot scale, forced aggressive culling).
  static inline bool logAssetWarnings = false;
  // Moving ids in use; with the server's lists, the length of its moving list.
  static inline int32_t movingObjectsCount = 0;
  // Players, as last reported by the server.
  static inline uint16_t playerCount = 0;
  // The server's game clock, as last received.
  static inline double gameTime = 0;
  static inline float serverFrameRate = 0;
  static inline float interframeTime = 0;

  // The state packet's bitpack flags: position and rotation/scale code widths, delta compression, the
  // server's prediction (not interpreted by the client) and the visibility section.
  static constexpr uint8_t BitPack_Pos_12bit = 0;
  static constexpr uint8_t BitPack_Pos_14bit = 1;
  static constexpr uint8_t BitPack_Pos_16bit = 2;
  static constexpr uint8_t BitPack_Pos_32bit = 3;
  static constexpr uint8_t BitPack_Pos_bitmask = 3;
  static constexpr uint8_t BitPack_RS_8bit = 0;
  static constexpr uint8_t BitPack_RS_10bit = 4;
  static constexpr uint8_t BitPack_RS_12bit = 8;
  static constexpr uint8_t BitPack_RS_16bit = 12;
  static constexpr uint8_t BitPack_RS_32bit = 16;
  static constexpr uint8_t BitPack_RS_bitmask = 28;
  static constexpr uint8_t BitPack_CompressDelta = 32;
  static constexpr uint8_t BitPack_CompressPredict = 64;
  static constexpr uint8_t BitPack_SendVisibilityData = 128;
  // The encoding flags: how positions and rotations are expressed.
  static constexpr uint8_t Projection_Origin = 0;
  static constexpr uint8_t Projection_OriginInverse = 1;
  static constexpr uint8_t Projection_NDC = 2;
  static constexpr uint8_t Projection_Spherical = 3;
  static constexpr uint8_t Projection_bitmask = 3;
  static constexpr uint8_t Quaternion_Raw = 0;
  static constexpr uint8_t Quaternion_ArcSin = 4;
  static constexpr uint8_t Quaternion_SendSmallest = 8;
  static constexpr uint8_t Quaternion_Unused = 12;
  static constexpr uint8_t Quaternion_bitmask = 12;
  // Spherical positions give the horizontal angle extra bits.
  static constexpr uint8_t Projection_Spherical_PackX = 16;
  // A request to the server; yaw-only entries are recognised by their flag byte.
  static constexpr uint8_t Quaternion_Y_Only = 32;
  // Half-range of Origin-projected positions, of NDC coordinates, and the range of scales [0, 16).
  static constexpr float BitpackRangePosition = 256;
  static constexpr float BitpackRangeNDC = 1;
  static constexpr float BitpackRangeScale = 16;
  // Frames after which an object without entries counts as stale.
  static constexpr int32_t MaxFramesToInterpolate = 25;

  // Codes of rotation component 0 and of scale 1.0 at 8, 10, 12 and 16 bits, and scale 1.0 decoded.
  static inline std::array<uint16_t, 4> rs_zero{127, 511, 2047, 32767};
  static inline std::array<uint16_t, 4> scale_one{16, 64, 256, 4096};
  static inline std::array<float, 4> scale_one_f{16.0f * 16 / 256, 64.0f * 16 / 1024, 256.0f * 16 / 4096,
                                                 4096.0f * 16 / 65536};
  // Names of the precisions, projections and quaternion encodings, for the tools panel.
  static inline std::array<std::string, 4> strBitPackPos{"Pos_12bit", "Pos_14bit", "Pos_16bit", "Pos_32bit"};
  static inline std::array<std::string, 5> strBitPackRot{"RS_8bit", "RS_10bit", "RS_12bit", "RS_16bit", "RS_32bit"};
  static inline std::array<std::string, 4> strEncodingProjection{"Projection_Origin", "Projection_OriginInverse",
                                                                 "Projection_NDC", "Projection_Spherical"};
  static inline std::array<std::string, 4> strEncodingQuaternion{"Quaternion_Raw", "Quaternion_ArcSin",
                                                                 "Quaternion_SendSmallest", "Quaternion_Unused"};

  // Per moving id; empty until the first instance is created and after it is destroyed.
  static inline std::vector<ObjectInfo> movingObjects;
  static inline std::vector<int32_t> movingObjectNameHashes;  // server instance only
  static inline std::vector<bool> movingObjectsNeverCull;
  static inline std::vector<bool> movingObjectsAgressiveCull;
  // 1 / (radius² × priority²), or 0 for an object that is always nearest.
  static inline std::vector<float> movingObjectsOOPrioritySq;
  // Per stationary index; holes (placeholders the server's list has not seen registered yet) are null.
  static inline std::vector<engine::Ref<engine::GameObject>> stationaryObjects;
  static inline std::vector<int32_t> stationaryObjectNameHashes;  // server instance only
  // Name hash -> id from the server's lists; none until the handshake installs it.
  static inline std::optional<std::unordered_map<int32_t, int16_t>> mapServerIds;
  // The first instance created, owner of the statics.
  static inline SceneState* instance = nullptr;
  // Name hash -> id of every registered object (server instance only).
  static inline std::unordered_map<int32_t, int16_t> mapRegisteredHashes;
  // Name path and local scale at each object's first registration, by instance id (never reused, unlike
  // an address). They survive the registry's destruction, so a reconnect keeps the first values.
  static inline std::unordered_map<int, std::string> originalNamePath;
  static inline std::unordered_map<int, engine::Vector3> originalScale;

  // What a frame-count reset puts back, in this order.
  enum class FrameCountReset { Ragdolls, PropertyValues, EnableStates };
  // Filled once by the classes that own that state; not cleared by ResetStatics, being wiring.
  static void AddFrameCountResetHook(FrameCountReset what, std::function<void()> hook);

  // The server frame number of the latest state applied.
  int32_t frameCount = 0;

  // The first instance becomes the owner: it stores the process kind and frame rate and creates the tables.
  SceneState(bool server, int frameRate);
  virtual ~SceneState();
  SceneState(const SceneState&) = delete;
  SceneState& operator=(const SceneState&) = delete;

  static bool isClient() { return !isServer; }

  // Empties the id tables and allocates fresh per-object arrays.
  static void Reinitialise();
  // The owner drops the tables and the created objects; the first paths and scales stay.
  virtual void OnDestroy();

  // With the server's lists (and ignore_remap false) the id is the one the server gave the object's path.
  static int16_t RegisterMovingObject(engine::GameObject* obj, bool ignore_remap = false);
  static int16_t RegisterStationaryObject(engine::GameObject* obj, bool ignore_remap = false);

  static int16_t GetObjectId(const engine::GameObject* obj);
  static engine::GameObject* GetGameObject(int16_t id);
  // Own name preceded by the ancestors' names, "/"-separated, stopping below the spawn root; "null" for none.
  static std::string GetFullNamePath(const engine::GameObject* obj);

  // Frame count to 0, then the ragdolls, replicated property values and enable states back to their start.
  static void ResetFrameCount();
  static int32_t GetFrameCount();

  static void ResetStatics();

 private:
  static inline std::vector<std::pair<FrameCountReset, std::function<void()>>> frameCountResetHooks;
};
