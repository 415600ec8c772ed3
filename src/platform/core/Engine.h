#pragma once
// The engine instance: owns every game object, runs the frame loop and the lifecycle hooks, and keeps
// the loaded scenes. One exists at a time (programs make one in main, tests one per fixture).
//
// A frame: time update; web request polling; completed scene loads and their notifications; Start of
// new behaviours; the physics steps due; Update; routines; LateUpdate; end of frame (deferred
// destruction).

#include <memory>
#include <string>
#include <vector>

#include "platform/content/Scene.h"
#include "platform/core/Clock.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace engine {

class PhysicsWorld;

class Engine {
 public:
  // Real clock when none is given.
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static bool exists() { return current_ != nullptr; }
  // Throws std::logic_error when no engine exists.
  static Engine& current();

  Clock& clock() { return *clock_; }
  RoutineRunner& routines() { return routines_; }
  PhysicsWorld& physics() { return *physics_; }

  // One frame.
  void Tick();
  // Frames until Application::Quit() is requested, paced by Application's target frame rate.
  void Run();
  // Tells every active MonoBehaviour about a pause or resume of the application.
  void SetApplicationPause(bool paused);

  // --- used by the engine's own classes ---

  // A new object with a Transform, owned by the engine and not yet in the world.
  GameObject* NewObject(std::string name);
  // The object, with its descendants, joins the world in `scene`: Awake and OnEnable run now.
  void AddToWorld(GameObject* root, Scene scene);
  void Destroy(Object* object, float delay);
  void DestroyImmediate(Object* object);
  void SetActive(GameObject* object, bool active);
  // After reparenting: runs enable or disable hooks if the object's active state in the hierarchy changed.
  void RefreshActivation(GameObject* object);
  void SetEnabled(Behaviour* behaviour, bool enabled);
  void ComponentAdded(Component* component);
  void MoveToScene(GameObject* root, Scene scene);
  void DontDestroyOnLoad(GameObject* object);

  // In-world objects in creation order (null slots may appear until the end of the frame).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Scenes.
  std::shared_ptr<AsyncOperation> RequestLoad(const std::string& name, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> RequestUnload(Scene scene);
  Scene activeScene() const { return Scene(activeScene_); }
  bool SetActiveScene(Scene scene);
  std::vector<Scene> loadedScenes() const;
  Scene FindScene(const std::string& name) const;
  bool IsLoaded(int handle) const;
  bool SceneExists(int handle) const { return FindRecord(handle) != nullptr; }
  const std::string& SceneName(int handle) const;
  const std::string& ScenePath(int handle) const;
  std::vector<GameObject*> RootObjects(int handle) const;
  Event<Scene, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }
  Event<Scene>& sceneUnloaded() { return sceneUnloaded_; }

 private:
  struct SceneRecord {
    int handle;
    std::string name;
    std::string path;
    bool loaded;
  };
  struct SceneRequest {
    bool load;
    std::string name;
    LoadSceneMode mode;
    int scene;
    int requestFrame;
    std::shared_ptr<AsyncOperation> operation;
  };
  struct PendingDestroy {
    Ref<Object> object;
    double time;
  };

  void Activate(GameObject* object);
  void MarkActive(GameObject* object);
  void RunActivationHooks(GameObject* object);
  void Deactivate(GameObject* object);
  void EnableBehaviour(Behaviour* behaviour);
  void DisableBehaviour(Behaviour* behaviour);
  void RegisterUpdate(MonoBehaviour* behaviour);
  void UnregisterUpdate(MonoBehaviour* behaviour);
  void DestroyObjectNow(GameObject* object, bool runHooks);
  void DestroyComponentNow(Component* component);
  void RunSceneRequests();
  void LoadSceneNow(SceneRequest& request);
  void UnloadSceneNow(int handle);
  int NewScene(std::string name, std::string path);
  SceneRecord* FindRecord(int handle);
  const SceneRecord* FindRecord(int handle) const;
  void EndOfFrame();
  void CompactLists();

  static inline Engine* current_ = nullptr;

  std::unique_ptr<Clock> clock_;
  RoutineRunner routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<MonoBehaviour*> updateList_;  // null where a behaviour left during the frame
  size_t updateHoles_ = 0;
  std::vector<Ref<MonoBehaviour>> startQueue_;
  std::vector<PendingDestroy> destroyQueue_;
  size_t objectHoles_ = 0;

  std::vector<SceneRecord> scenes_;
  std::vector<SceneRequest> sceneRequests_;
  int activeScene_ = 0;
  int nextSceneHandle_ = 1;
  int dontDestroyScene_ = 0;
  Event<Scene, LoadSceneMode> sceneLoaded_;
  Event<Scene> sceneUnloaded_;
};

// Components of a type on objects in the world, in object creation and component order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> found;
  for (const auto& object : Engine::current().objects()) {
    if (!object || !object->isInWorld() || object->IsDestroyPending()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    for (T* t : object->template GetComponents<T>()) found.push_back(t);
  }
  return found;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (const auto& object : Engine::current().objects()) {
    if (!object || !object->isInWorld() || object->IsDestroyPending()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    if (T* t = object->template GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
