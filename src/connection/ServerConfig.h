#pragma once
// Owner of the process-wide configuration record, read once from the shipped "Config" resource.

#include <string_view>

#include "connection/ConfigData.h"

class ServerConfig {
 public:
  static inline ConfigData configData{};
  static inline bool loaded = false;

  // Loads the record on first use; later calls do nothing, also after a failed load.
  static void EnsureLoaded();
  // Reads the "Config" resource into the record; failures are logged, never thrown.
  static void LoadFromResources();
  // Overwrites the record from a JSON object; a value out of range is logged as an error and its field
  // kept. Throws std::runtime_error on malformed text or a value of the wrong type.
  static void ReadJSON(std::string_view text);

  static void ResetStatics();
};
