#pragma once
// The process-wide registry of synchronised scene objects.

class SceneState {
 public:
  // This process is a server; the client core clears it before anything is registered.
  static inline bool isServer = true;

  static bool isClient() { return !isServer; }

  static void ResetStatics();
};
