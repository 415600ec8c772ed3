#pragma once
// A loaded (or once loaded) scene, as a small handle; its data lives with the engine.

#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
 public:
  Scene() = default;
  int handle() const { return handle_; }
  bool IsValid() const;
  const std::string& name() const;
  // Resource path of the scene file ("scenes/Client"); empty for scenes made at run time.
  const std::string& path() const;
  bool isLoaded() const;
  int rootCount() const;
  // Root objects in order, inactive ones included.
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(Scene a, Scene b) { return a.handle_ == b.handle_; }

 private:
  friend class Engine;
  explicit Scene(int handle) : handle_(handle) {}
  int handle_ = 0;
};

// Progress of a scene load or unload; done in a later frame than the request.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }

 private:
  friend class Engine;
  bool done_ = false;
};

}  // namespace engine
