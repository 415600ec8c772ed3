#pragma once
// Base of everything that lives in the scene graph, and the weak handle that reads as null once the
// object is destroyed: game code keeps references across frames and asks "is it still there".

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared by an object and its handles; cleared when the object is destroyed.
struct Life {
  Object* object;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instanceId_; }
  // True once the end-of-frame destruction has run; handles read null from then on.
  bool IsDestroyed() const { return life_->object == nullptr; }
  // Destroy() has been called and the end of the frame has not yet come.
  bool IsDestroyPending() const { return destroyPending_; }

 protected:
  Object();

 private:
  template <class T>
  friend class Ref;
  friend class Engine;

  std::shared_ptr<detail::Life> life_;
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

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
