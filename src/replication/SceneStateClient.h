#pragma once
// The client's scene decoder. So far it holds the handshake logging switch that the client state reads;
// the decoder itself comes with the handshake and state packet reception.

class SceneStateClient {
 public:
  // Log handshake progress.
  static inline bool logHandshake = true;

  static void ResetStatics() { logHandshake = true; }
};
