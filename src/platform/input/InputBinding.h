#pragma once
// One binding of an action: a control path, or a composite ("2DVector") followed by its parts.

#include <string>

namespace engine {

struct InputBinding {
  std::string name;  // composite name ("WASD") or part name ("up")
  std::string id;
  std::string path;  // control path, or the composite kind for a composite
  std::string interactions;
  std::string processors;
  std::string groups;  // ";"-separated group tags ("Keyboard&Mouse;Gamepad")
  std::string action;  // name of the action it drives
  bool isComposite = false;
  bool isPartOfComposite = false;

  // True when `group` is one of the tags (case-insensitive; empty entries are ignored).
  bool HasGroup(const std::string& group) const;
};

}  // namespace engine
