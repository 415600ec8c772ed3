#pragma once
// What an orbit camera reads its axes from: a component on the camera's object answers, once per frame,
// the change of each axis for that frame.

namespace engine {

class IInputAxisProvider {
 public:
  static constexpr int AxisX = 0;
  static constexpr int AxisY = 1;
  static constexpr int AxisZ = 2;

  virtual ~IInputAxisProvider() = default;
  virtual float GetAxisValue(int axis) = 0;

 protected:
  IInputAxisProvider() = default;
  IInputAxisProvider(const IInputAxisProvider&) = default;
  IInputAxisProvider& operator=(const IInputAxisProvider&) = default;
};

}  // namespace engine
