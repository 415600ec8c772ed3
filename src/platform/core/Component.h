#pragma once
// Components: data and behaviour attached to a GameObject, in a fixed order, with the engine's
// lifecycle hooks. MonoBehaviour adds the per-frame hooks and routines.

#include <string>

#include "platform/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;

// Declares a component type to the reflection registry; put it first in the class body.
// The matching definition is VANTREL_REFLECT in the type's source file.
#define VANTREL_COMPONENT(Type, Base)                              \
 public:                                                           \
  using Super = Base;                                              \
  static const ::engine::TypeInfo& StaticType();                   \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); } \
                                                                   \
 private:

class Component : public Object {
 public:
  ~Component() override;

  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

  // Lifecycle hooks, called by the engine on the main thread.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

class Routine;
class Coroutine;

class MonoBehaviour : public Component {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  // Runs the routine until its first wait, then resumes it between frames until it ends or is
  // stopped. Routines stop when this component is destroyed or its object is deactivated.
  Coroutine* StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine* coroutine);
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
  int updateSlot_ = -1;  // index in the engine's update list while registered
};

}  // namespace engine

#include "platform/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
