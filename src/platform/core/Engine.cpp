/*
 * Runs the world: owns the objects, their activation and destruction, the scenes and the frame
 * loop. Tick takes a frame through time, web requests, input, scene requests, Start, physics,
 * Update, routines and LateUpdate, then carries out queued destruction. Activation wakes
 * components and queues them for Start, which in turn puts them on the update list. Hooks may
 * change the world while it is being walked, so loops use indices or copies, and removed entries
 * leave empty slots that are closed up at the end of the frame. Scene loads and unloads wait for a
 * later frame than their request.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/components/AudioListener.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/Resources.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/services/WebRequestService.h"

namespace engine {
namespace {

// A failing hook is logged and the frame goes on.
template <class F>
void Guarded(const Component* component, const char* hook, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Debug::LogError("Exception in " + component->GetType().name() + "." + hook + ": " + e.what());
  } catch (...) {
    Debug::LogError("Exception in " + component->GetType().name() + "." + hook);
  }
}

// Gives callers a flat list to work from, so they can change the hierarchy while looping over it.
void CollectSubtree(GameObject* root, std::vector<GameObject*>& out) {
  root->transform()->VisitDepthFirst([&](Transform* t) {
    out.push_back(t->gameObject());
    return true;
  });
}

}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<RealClock>()), physics_(std::make_unique<PhysicsWorld>()) {
  // Checked before current_ is written. A constructor that throws never reaches the destructor, so
  // the existing engine stays current.
  if (current_) throw std::logic_error("an engine already exists");
  current_ = this;
  Time::ResetStatics();
  // Audio playback is measured on the engine's unscaled time, which starts again here.
  AudioListener::ResetStatics();
  RegisterPlatformTypes();  // content names engine types before any code has touched them
  // An unnamed scene without a file is active from the start, so there is a valid active scene
  // before the first load.
  activeScene_ = NewScene("", "");
}

Engine::~Engine() {
  // Shutdown runs the disable and destroy hooks of the world, roots first, then frees everything.
  for (size_t i = 0; i < objects_.size(); ++i) {
    // The slot and the size are read again on each pass because hooks can add objects or empty
    // slots. Children are passed over, as destroying a root takes its subtree along.
    GameObject* object = objects_[i].get();
    if (object && object->inWorld_ && !object->transform()->parent()) DestroyObjectNow(object, true);
  }
  // Frees what is left without hooks, such as objects never added to the world. current_ is
  // cleared afterwards because MonoBehaviour destructors still stop their routines through the
  // engine.
  objects_.clear();
  current_ = nullptr;
}

Engine& Engine::current() {
  if (!current_) throw std::logic_error("no engine: create an engine::Engine first");
  return *current_;
}

void Engine::Tick() {
  // Comes first, since the scene requests, physics and destruction below compare against this
  // frame's number and time.
  Time::BeginFrame(clock_->Now());
  WebRequestService::Poll();
  // Input queued since the last frame becomes this frame's state before anything reads it.
  InputSystem::Update();
  RunSceneRequests();

  for (size_t i = 0; i < startQueue_.size(); ++i) {  // may grow: objects made in Start start this frame
    MonoBehaviour* behaviour = startQueue_[i].get();
    // The queue holds references that turn null when the behaviour is destroyed before its turn.
    if (!behaviour || behaviour->started_) continue;
    // Cleared even if the behaviour is disabled now. It then drops out of the queue, and
    // EnableBehaviour can queue it again later.
    behaviour->startQueued_ = false;
    if (!behaviour->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that disables and enables its own behaviour goes to the
    // update list instead of being queued for a second Start.
    behaviour->started_ = true;
    Guarded(behaviour, "Start", [&] { behaviour->Start(); });
    // Start may have disabled or destroyed its own behaviour. One that is already registered is
    // left as it is by RegisterUpdate.
    if (behaviour->isActiveAndEnabled() && !behaviour->IsDestroyPending()) RegisterUpdate(behaviour);
  }
  startQueue_.clear();

  physics_->Advance(Time::time());

  // The count is fixed before the loop, so a behaviour registered during Update waits for the next
  // frame. LateUpdate counts again: if the list grows from 3 to 4 during Update, the fourth gets
  // LateUpdate in this frame but no Update. Slots emptied on the way are null and skipped.
  const size_t updates = updateList_.size();
  for (size_t i = 0; i < updates; ++i)
    if (MonoBehaviour* behaviour = updateList_[i]) Guarded(behaviour, "Update", [&] { behaviour->Update(); });

  routines_.Step();

  const size_t lateUpdates = updateList_.size();
  for (size_t i = 0; i < lateUpdates; ++i)
    if (MonoBehaviour* behaviour = updateList_[i]) Guarded(behaviour, "LateUpdate", [&] { behaviour->LateUpdate(); });

  EndOfFrame();
}

void Engine::Run() {
  double next = clock_->Now();
  while (!Application::isQuitRequested()) {
    Tick();
    const int rate = Application::targetFrameRate();
    // Without a positive rate the loop runs unpaced and next falls behind; the stall check below
    // corrects it once a rate is set.
    if (rate <= 0) continue;
    // Deadlines build on the previous deadline, not on the current time, so small overruns do not
    // add up. At a rate of 50 they are 0.02 s apart, and a frame that takes 0.005 s sleeps for
    // about 0.015 s.
    next += 1.0 / rate;
    const double now = clock_->Now();
    // With next at 10.02 and now at 10.5, next becomes 10.5 and the following frame starts without
    // a wait.
    if (next < now - 0.25) next = now;  // after a long stall, do not rush to catch up
    clock_->SleepUntil(next);
  }
}

void Engine::SetApplicationPause(bool paused) {
  // Every active behaviour hears it, started or not; objects made by a listener wait for the next pause.
  const size_t count = objects_.size();
  for (size_t i = 0; i < count; ++i) {
    GameObject* object = objects_[i].get();
    if (!object || !object->inWorld_ || !object->activeInHierarchy_) continue;
    for (size_t c = 0; c < object->componentCount(); ++c) {
      auto* behaviour = dynamic_cast<MonoBehaviour*>(object->componentAt(c));
      if (behaviour && behaviour->enabled() && !behaviour->IsDestroyPending())
        Guarded(behaviour, "OnApplicationPause", [&] { behaviour->OnApplicationPause(paused); });
    }
  }
}

// --- objects ---

GameObject* Engine::NewObject(std::string name) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = object.get();
  // The slot lets DestroyObjectNow find the owning pointer without a search; CompactLists must
  // update it whenever it moves an object.
  raw->worldSlot_ = objects_.size();
  objects_.push_back(std::move(object));
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = raw;
  // The transform is attached as the first component before the object is handed out, because the
  // engine uses transform() without a null check.
  raw->transform_ = transform.get();
  raw->components_.push_back(std::move(transform));
  return raw;
}

void Engine::AddToWorld(GameObject* root, Scene scene) {
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  // The whole subtree is marked before activation, as SetActive and SetEnabled run no hooks for an
  // object that is not in the world. Under an inactive parent nothing wakes until that parent is
  // activated.
  for (GameObject* object : subtree) {
    object->inWorld_ = true;
    object->scene_ = scene;
  }
  Transform* parent = root->transform()->parent();
  const bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
  if (parentActive && root->activeSelf_) Activate(root);
}

void Engine::MoveToScene(GameObject* root, Scene scene) {
  root->transform()->VisitDepthFirst([&](Transform* t) {
    t->gameObject()->scene_ = scene;
    return true;
  });
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->transform()->parent()) object = object->transform()->parent()->gameObject();
  // Created on first use. LoadSceneNow spares this handle when a Single load clears the other
  // scenes, and the climb above is needed because scenes are unloaded by their root objects.
  if (!dontDestroyScene_) dontDestroyScene_ = NewScene("DontDestroyOnLoad", "");
  MoveToScene(object, Scene(dontDestroyScene_));
}

// The whole subtree counts as active before the first hook runs, so a component's Awake or OnEnable sees
// its active children as active.
void Engine::Activate(GameObject* object) {
  MarkActive(object);
  RunActivationHooks(object);
}

void Engine::MarkActive(GameObject* object) {
  object->activeInHierarchy_ = true;
  for (Transform* child : object->transform()->children()) {
    GameObject* go = child->gameObject();
    // An inactive child ends the descent, so its own children stay inactive in the hierarchy even
    // if their activeSelf_ is true.
    if (go->activeSelf_ && !go->activeInHierarchy_) MarkActive(go);
  }
}

void Engine::RunActivationHooks(GameObject* object) {
  // Awake may add components, so the size is read each time. ComponentAdded has then already woken
  // and enabled them, and the awakened_ and enableCalled_ flags keep this loop from doing it
  // twice.
  for (size_t i = 0; i < object->components_.size() && object->activeInHierarchy_; ++i) {
    Component* component = object->components_[i].get();
    if (!component->awakened_) {
      component->awakened_ = true;
      Guarded(component, "Awake", [&] { component->Awake(); });
    }
    auto* behaviour = dynamic_cast<Behaviour*>(component);
    if (behaviour && behaviour->enabled_ && !behaviour->enableCalled_ && object->activeInHierarchy_)
      EnableBehaviour(behaviour);
  }
  if (!object->activeInHierarchy_) return;
  // A copy, because hooks may attach or detach children during the loop.
  const std::vector<Transform*> children = object->transform()->children();
  for (Transform* child : children) {
    // A hook above may have deactivated or destroyed part of the subtree, or already activated it.
    GameObject* go = child->gameObject();
    if (go->activeInHierarchy_ && object->activeInHierarchy_) RunActivationHooks(go);
  }
}

void Engine::Deactivate(GameObject* object) {
  // Cleared before the hooks, so OnDisable sees its object as inactive and a SetActive(false) from
  // inside does not start over.
  object->activeInHierarchy_ = false;
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component* component = object->components_[i].get();
    if (auto* behaviour = dynamic_cast<Behaviour*>(component)) DisableBehaviour(behaviour);
    // Routines stop here and not in DisableBehaviour, so switching off only the behaviour leaves
    // them running. Activation does not restart them.
    if (auto* mono = dynamic_cast<MonoBehaviour*>(component)) routines_.StopAll(mono);
  }
  const std::vector<Transform*> children = object->transform()->children();
  for (Transform* child : children)
    if (child->gameObject()->activeInHierarchy_) Deactivate(child->gameObject());
}

void Engine::EnableBehaviour(Behaviour* behaviour) {
  // Set before the hook, so enabling again from inside OnEnable does not call it a second time.
  behaviour->enableCalled_ = true;
  Guarded(behaviour, "OnEnable", [&] { behaviour->OnEnable(); });
  auto* mono = dynamic_cast<MonoBehaviour*>(behaviour);
  // OnEnable may have disabled its own behaviour, which clears the flag again; it must not be
  // queued then.
  if (!mono || !behaviour->enableCalled_) return;
  // The first enable leads through the Start queue, and Tick registers the behaviour for updates
  // after Start. Later enables go straight to the update list.
  if (!mono->started_) {
    if (!mono->startQueued_) {
      mono->startQueued_ = true;
      startQueue_.emplace_back(mono);
    }
  } else {
    RegisterUpdate(mono);
  }
}

void Engine::DisableBehaviour(Behaviour* behaviour) {
  if (!behaviour->enableCalled_) return;
  // Pairs each OnDisable with one OnEnable; a repeated call returns above. An entry in the Start
  // queue stays there, and Tick drops it if the behaviour is still disabled.
  behaviour->enableCalled_ = false;
  if (auto* mono = dynamic_cast<MonoBehaviour*>(behaviour)) UnregisterUpdate(mono);
  Guarded(behaviour, "OnDisable", [&] { behaviour->OnDisable(); });
}

void Engine::RegisterUpdate(MonoBehaviour* behaviour) {
  if (behaviour->updateSlot_ >= 0) return;
  behaviour->updateSlot_ = static_cast<int>(updateList_.size());
  updateList_.push_back(behaviour);
}

void Engine::UnregisterUpdate(MonoBehaviour* behaviour) {
  if (behaviour->updateSlot_ < 0) return;
  // Emptied rather than erased, so the slots of other behaviours and the loops in Tick stay valid
  // until CompactLists.
  updateList_[static_cast<size_t>(behaviour->updateSlot_)] = nullptr;
  behaviour->updateSlot_ = -1;
  ++updateHoles_;
}

void Engine::SetActive(GameObject* object, bool active) {
  if (object->activeSelf_ == active) return;
  // Recorded even when nothing can run yet. Under an inactive parent the object stays inactive
  // until the parent's activation reads this flag in MarkActive.
  object->activeSelf_ = active;
  if (!object->inWorld_) return;
  Transform* parent = object->transform()->parent();
  const bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
  if (active && parentActive && !object->activeInHierarchy_) Activate(object);
  if (!active && object->activeInHierarchy_) Deactivate(object);
}

void Engine::RefreshActivation(GameObject* object) {
  if (!object->inWorld_) return;
  Transform* parent = object->transform()->parent();
  // Derives the state afresh from the object's own flag and its present parent. An object with
  // activeSelf_ true under an inactive parent is deactivated here.
  const bool shouldBeActive = object->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  if (shouldBeActive && !object->activeInHierarchy_) Activate(object);
  if (!shouldBeActive && object->activeInHierarchy_) Deactivate(object);
}

void Engine::SetEnabled(Behaviour* behaviour, bool enabled) {
  if (behaviour->enabled_ == enabled) return;
  behaviour->enabled_ = enabled;
  GameObject* object = behaviour->gameObject();
  // On an inactive object only the flag changes; RunActivationHooks reads it when the object is
  // activated.
  if (!object || !object->inWorld_ || !object->activeInHierarchy_) return;
  if (enabled && !behaviour->enableCalled_) EnableBehaviour(behaviour);
  if (!enabled) DisableBehaviour(behaviour);
}

void Engine::ComponentAdded(Component* component) {
  GameObject* object = component->gameObject();
  // A component added to an inactive object is left untouched here and gets its Awake from
  // RunActivationHooks on activation.
  if (!object->inWorld_ || !object->activeInHierarchy_) return;
  component->awakened_ = true;
  Guarded(component, "Awake", [&] { component->Awake(); });
  auto* behaviour = dynamic_cast<Behaviour*>(component);
  if (behaviour && behaviour->enabled_ && !behaviour->enableCalled_ && object->activeInHierarchy_)
    EnableBehaviour(behaviour);
}

void Engine::Destroy(Object* object, float delay) {
  if (!object) return;
  auto* asObject = dynamic_cast<GameObject*>(object);
  auto* asComponent = dynamic_cast<Component*>(object);
  if (!asObject && !asComponent) return;  // assets live as long as their owners
  if (asComponent && dynamic_cast<Transform*>(asComponent)) {
    Debug::LogError("Destroying the Transform of " + asComponent->name() + " is not allowed; destroy the object");
    return;
  }
  // Outside the world there is no frame to wait for, so destruction is immediate and the delay is
  // ignored.
  if (!asObject && !asComponent->gameObject()->inWorld_) {
    DestroyComponentNow(asComponent);
    return;
  }
  if (asObject && !asObject->inWorld_) {
    DestroyObjectNow(asObject, false);
    return;
  }
  // Only undelayed requests are marked as pending. With a delay of 2 at time 10, the object runs
  // on unmarked until the end of the first frame at time 12 or later.
  if (delay <= 0) {
    if (asObject) {
      asObject->transform()->VisitDepthFirst([](Transform* t) {
        t->gameObject()->destroyPending_ = true;
        return true;
      });
    } else {
      object->destroyPending_ = true;
    }
  }
  destroyQueue_.push_back({Ref<Object>(object), Time::time() + static_cast<double>(delay)});
}

void Engine::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object))
    DestroyObjectNow(go, go->inWorld_);
  else if (auto* component = dynamic_cast<Component*>(object))
    DestroyComponentNow(component);
}

void Engine::DestroyObjectNow(GameObject* root, bool runHooks) {
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  // Hooks may destroy other members of the subtree, so references that turn null are used instead
  // of the raw pointers.
  std::vector<Ref<GameObject>> alive(subtree.begin(), subtree.end());
  if (runHooks) {
    // Deactivating first gives the whole subtree its OnDisable calls before the first OnDestroy.
    if (root->activeInHierarchy_) Deactivate(root);
    for (auto& ref : alive) {
      GameObject* object = ref.get();
      if (!object) continue;
      for (size_t i = 0; i < object->components_.size(); ++i) {
        Component* component = object->components_[i].get();
        if (component->awakened_) Guarded(component, "OnDestroy", [&] { component->OnDestroy(); });
      }
    }
  }
  // Done while the root still exists, so that the parent keeps no pointer to a freed child.
  if (root->transform()->parent()) root->transform()->DetachFromParent();
  for (auto& ref : alive) {
    GameObject* object = ref.get();
    if (!object) continue;
    // The update list holds raw pointers. Without hooks Deactivate did not run, and a hook may
    // have registered a behaviour again, so they are removed here in either case.
    for (auto& component : object->components_)
      if (auto* mono = dynamic_cast<MonoBehaviour*>(component.get())) UnregisterUpdate(mono);
    object->transform()->children_.clear();  // the children go with it
    const size_t slot = object->worldSlot_;
    if (slot < objects_.size() && objects_[slot].get() == object) {
      // Frees the object but keeps the slot, so index loops over objects_ can go on.
      objects_[slot].reset();
      ++objectHoles_;
    }
  }
}

void Engine::DestroyComponentNow(Component* component) {
  GameObject* object = component->gameObject();
  if (auto* behaviour = dynamic_cast<Behaviour*>(component)) DisableBehaviour(behaviour);
  if (component->awakened_) Guarded(component, "OnDestroy", [&] { component->OnDestroy(); });
  if (auto* mono = dynamic_cast<MonoBehaviour*>(component)) UnregisterUpdate(mono);
  auto& list = object->components_;
  // Looked up after the hooks, since they may have added or removed components and shifted
  // positions. Erasing frees the component.
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
  if (found != list.end()) list.erase(found);
}

void Engine::EndOfFrame() {
  std::vector<PendingDestroy> due;
  const double now = Time::time();
  // Entries still waiting move to the front and due ones to the back, both in request order. At
  // time 5, entries for 4.9, 7 and 5 leave 7 waiting and run 4.9, then 5. Entries whose object is
  // already gone count as due and are skipped below.
  auto waiting = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                       [now](const PendingDestroy& p) { return p.time > now && p.object; });
  // Moved to a local list because OnDestroy may call Destroy again; such requests wait in the
  // queue for the next end of frame.
  std::move(waiting, destroyQueue_.end(), std::back_inserter(due));
  destroyQueue_.erase(waiting, destroyQueue_.end());
  for (auto& pending : due) {
    Object* object = pending.object.get();
    if (!object) continue;
    if (auto* go = dynamic_cast<GameObject*>(object))
      DestroyObjectNow(go, true);
    else if (auto* component = dynamic_cast<Component*>(object))
      DestroyComponentNow(component);
  }
  CompactLists();
}

void Engine::CompactLists() {
  // Slots A, empty, C become A, C, and C's updateSlot_ changes from 2 to 1. This must not run
  // while Tick walks the list, as its indices would shift.
  if (updateHoles_) {
    size_t kept = 0;
    for (MonoBehaviour* behaviour : updateList_) {
      if (!behaviour) continue;
      behaviour->updateSlot_ = static_cast<int>(kept);
      updateList_[kept++] = behaviour;
    }
    updateList_.resize(kept);
    updateHoles_ = 0;
  }
  if (objectHoles_) {
    size_t kept = 0;
    for (auto& object : objects_) {
      if (!object) continue;
      object->worldSlot_ = kept;
      // Before the first hole an entry is moved onto itself, which unique_ptr survives because it
      // releases the pointer before resetting. Order is kept.
      objects_[kept++] = std::move(object);
    }
    objects_.resize(kept);
    objectHoles_ = 0;
  }
}

// --- scenes ---

int Engine::NewScene(std::string name, std::string path) {
  // Handles count up and records are not removed on unload, so an old Scene handle does not come
  // to mean a newer scene.
  const int handle = nextSceneHandle_++;
  scenes_.push_back({handle, std::move(name), std::move(path), true});
  return handle;
}

Engine::SceneRecord* Engine::FindRecord(int handle) {
  for (auto& record : scenes_)
    if (record.handle == handle) return &record;
  return nullptr;
}

const Engine::SceneRecord* Engine::FindRecord(int handle) const {
  for (const auto& record : scenes_)
    if (record.handle == handle) return &record;
  return nullptr;
}

std::shared_ptr<AsyncOperation> Engine::RequestLoad(const std::string& name, LoadSceneMode mode) {
  auto operation = std::make_shared<AsyncOperation>();
  sceneRequests_.push_back({true, name, mode, 0, Time::frameCount(), operation});
  return operation;
}

std::shared_ptr<AsyncOperation> Engine::RequestUnload(Scene scene) {
  if (!IsLoaded(scene.handle())) return nullptr;
  auto operation = std::make_shared<AsyncOperation>();
  sceneRequests_.push_back({false, "", LoadSceneMode::Additive, scene.handle(), Time::frameCount(), operation});
  return operation;
}

void Engine::RunSceneRequests() {
  const int frame = Time::frameCount();
  std::vector<SceneRequest> due;
  // Requests made in this frame stay queued: one from frame 7 runs in frame 8. Due ones move to a
  // local list, since hooks and listeners may add requests while it is processed.
  auto later = std::stable_partition(sceneRequests_.begin(), sceneRequests_.end(),
                                     [frame](const SceneRequest& r) { return r.requestFrame >= frame; });
  std::move(later, sceneRequests_.end(), std::back_inserter(due));
  sceneRequests_.erase(later, sceneRequests_.end());
  for (auto& request : due) {
    if (request.load) {
      LoadSceneNow(request);
    } else {
      // An earlier request in the same batch, such as a Single load, may have unloaded the scene
      // already. The operation is still marked done.
      if (IsLoaded(request.scene)) UnloadSceneNow(request.scene);
      request.operation->done_ = true;
    }
  }
}

void Engine::LoadSceneNow(SceneRequest& request) {
  const std::string path = "scenes/" + request.name;
  std::vector<GameObject*> roots;
  // The content is built before anything is unloaded, so a failed load leaves the present scenes
  // in place. The operation ends as done in that case too, so isDone does not mean success.
  if (!ContentLoader::LoadScene(path, roots)) {
    Debug::LogError("Scene '" + request.name + "' couldn't be loaded");
    request.operation->done_ = true;
    return;
  }
  if (request.mode == LoadSceneMode::Single) {
    for (const Scene scene : loadedScenes())
      if (scene.handle() != dontDestroyScene_) UnloadSceneNow(scene.handle());
  }
  const int handle = NewScene(request.name, path);
  // Set before the objects enter the world, so Awake already sees the new active scene. An
  // Additive load takes over only if the active scene is no longer loaded.
  if (request.mode == LoadSceneMode::Single || !IsLoaded(activeScene_)) activeScene_ = handle;
  for (GameObject* root : roots) AddToWorld(root, Scene(handle));
  request.operation->done_ = true;
  sceneLoaded_.Invoke(Scene(handle), request.mode);
}

void Engine::UnloadSceneNow(int handle) {
  for (GameObject* root : RootObjects(handle)) DestroyObjectNow(root, true);
  if (SceneRecord* record = FindRecord(handle)) record->loaded = false;
  if (activeScene_ == handle) {
    // The earliest created scene that is still loaded takes over, leaving aside the
    // DontDestroyOnLoad scene; if there is none, the handle stays 0.
    activeScene_ = 0;
    for (const auto& record : scenes_)
      if (record.loaded && record.handle != dontDestroyScene_) {
        activeScene_ = record.handle;
        break;
      }
  }
  sceneUnloaded_.Invoke(Scene(handle));
}

bool Engine::SetActiveScene(Scene scene) {
  if (!IsLoaded(scene.handle())) return false;
  activeScene_ = scene.handle();
  return true;
}

std::vector<Scene> Engine::loadedScenes() const {
  std::vector<Scene> loaded;
  for (const auto& record : scenes_)
    if (record.loaded) loaded.push_back(Scene(record.handle));
  return loaded;
}

Scene Engine::FindScene(const std::string& name) const {
  for (const auto& record : scenes_)
    if (record.loaded && record.name == name) return Scene(record.handle);
  return Scene();
}

bool Engine::IsLoaded(int handle) const {
  const SceneRecord* record = FindRecord(handle);
  return record && record->loaded;
}

const std::string& Engine::SceneName(int handle) const {
  static const std::string none;
  // The record outlives the unload, so sceneUnloaded listeners can still read the scene's name.
  const SceneRecord* record = FindRecord(handle);
  return record ? record->name : none;
}

const std::string& Engine::ScenePath(int handle) const {
  static const std::string none;
  const SceneRecord* record = FindRecord(handle);
  return record ? record->path : none;
}

std::vector<GameObject*> Engine::RootObjects(int handle) const {
  std::vector<GameObject*> roots;
  // Slots can be empty until the end of the frame. Roots come out in creation order, which
  // compaction preserves.
  for (const auto& object : objects_)
    if (object && object->inWorld_ && object->scene_.handle() == handle && !object->transform()->parent())
      roots.push_back(object.get());
  return roots;
}

}  // namespace engine
