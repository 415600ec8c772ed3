#pragma once
// What a component tells layout about the size it wants. Layout asks every element of a rectangle for its
// horizontal input first, places the rectangles horizontally, then asks for the vertical input (a text's
// height depends on the width it was given). A negative value means "no opinion".

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;

  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  // Among the elements of one rectangle, the highest priority with an opinion wins.
  virtual int layoutPriority() const { return 0; }
};

// A component that places the children of its rectangle (a layout group). Called after every element
// below has calculated its input for that axis.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;

  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

}  // namespace engine
