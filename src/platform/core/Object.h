#pragma once
// Base of everything that lives in the scene graph or is an engine asset, and the weak handle that reads
// as null once the object is destroyed: game code keeps references across frames and asks "is it still
// there".

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/reflection/Reflected.h"

namespace engine {

class Object;

namespace detail {
// Shared by an object and its handles; cleared when the object is destroyed.
struct Life {
  Object* object;
};
}  // namespace detail

class Object : public Reflected {
  VANTREL_TYPE(Object, Reflected)

 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() override;

  int GetInstanceID() const { return instanceId_; }
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // Destroys a game object (with its children) or removes a component at the end of the frame, or after
  // `delay` seconds of game time.
  static void Destroy(Object* object, float delay = 0);
  // At once; for objects that never joined the world (templates under construction) and for tests.
  static void DestroyImmediate(Object* object);

  // Destroy() has been called and the end of the frame has not yet come.
  bool IsDestroyPending() const { return destroyPending_; }

 protected:
  Object();
  explicit Object(std::string name);

 private:
  template <class T>
  friend class Ref;
  friend class Engine;

  std::shared_ptr<detail::Life> life_;
  std::string name_;
  int instanceId_;
  bool destroyPending_ = false;
};

// Weak handle to an object or component; null when empty or once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object) : life_(object ? static_cast<const Object*>(object)->life_ : nullptr) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  T* get() const {
    if (!life_ || !life_->object) return nullptr;
    return static_cast<T*>(life_->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
