#pragma once
// Components: data and behaviour attached to a GameObject, in a fixed order, with the engine's
// lifecycle hooks. Behaviour adds the enabled flag with enable/disable notifications; MonoBehaviour adds
// the per-frame hooks and routines.

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
  VANTREL_TYPE(Component, Object)

 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  template <class T>
  T* GetComponent() const;

  // Copies this component's state into a fresh component of the same type when its object is cloned.
  // The default copies every public read-write property and the handlers bound to its events through
  // reflection.
  virtual void CopyTo(Component& clone) const;

 protected:
  Component() = default;

  // Called once when the object is first active in the world (even if a Behaviour is disabled).
  virtual void Awake() {}
  // Called at destruction if Awake ran.
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  bool awakened_ = false;
};

class Behaviour : public Component {
  VANTREL_TYPE(Behaviour, Component)

 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  Behaviour() = default;
  virtual void OnEnable() {}
  virtual void OnDisable() {}

 private:
  friend class Engine;
  bool enabled_ = true;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

class MonoBehaviour : public Behaviour {
  VANTREL_TYPE(MonoBehaviour, Behaviour)

 public:
  ~MonoBehaviour() override;

  // Runs the routine until its first wait, then resumes it between frames until it ends or is
  // stopped. Routines stop when this component is destroyed or its object is deactivated.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine coroutine);
  void StopAllCoroutines();

 protected:
  MonoBehaviour() = default;

  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class Engine;
  bool started_ = false;
  bool startQueued_ = false;
  int updateSlot_ = -1;  // index in the engine's update list while registered
};

}  // namespace engine

#include "platform/core/GameObject.h"
