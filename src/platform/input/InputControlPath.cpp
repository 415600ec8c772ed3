/*
 * Resolves binding paths against trees of controls. FindControls splits the path, picks devices
 * with the first part and hands the rest to Match, which recurses one part per level and gathers
 * results in tree order. A name part tests direct children through Glob, while a usage part
 * searches the whole subtree through CollectUsage.
 */
#include "platform/input/InputControlPath.h"

#include <cctype>
#include <functional>

#include "platform/input/InputDevice.h"

namespace engine {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Walks depth first and lists a control before its descendants; `from` itself is not tested.
void CollectUsage(InputControl* from, const std::string& usage, std::vector<InputControl*>& out) {
  for (InputControl* child : from->children()) {
    for (const std::string& u : child->usages())
      if (SameText(u, usage)) {
        out.push_back(child);
        // One hit is enough: a child whose usages differ only in case must not be listed twice.
        break;
      }
    CollectUsage(child, usage, out);
  }
}

}  // namespace

std::vector<std::string> InputControlPath::Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/') {
      // Empty pieces are dropped, so "a//b/" gives "a" and "b".
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool InputControlPath::Glob(const std::string& pattern, const std::string& text) {
  std::function<bool(size_t, size_t)> match = [&](size_t p, size_t t) -> bool {
    if (p == pattern.size()) return t == text.size();
    // A star either ends here or swallows one more character: for "touch*" on "touch1" it takes
    // the "1", then ends with both strings used up.
    if (pattern[p] == '*') return match(p + 1, t) || (t < text.size() && match(p, t + 1));
    return t < text.size() && Lower(pattern[p]) == Lower(text[t]) && match(p + 1, t + 1);
  };
  return match(0, 0);
}

bool InputControlPath::MatchesLayout(const std::string& part, const InputDevice& device) {
  if (part == "*") return true;
  // The size test comes first because front and back need a non-empty string.
  if (part.size() >= 2 && part.front() == '<' && part.back() == '>')
    return SameText(part.substr(1, part.size() - 2), device.layout());
  return SameText(part, device.name());
}

std::vector<InputControl*> InputControlPath::Match(InputControl* from, const std::vector<std::string>& parts,
                                                   size_t index) {
  if (index == parts.size()) return {from};
  const std::string& part = parts[index];
  std::vector<InputControl*> step;
  if (part.size() >= 2 && part.front() == '{' && part.back() == '}') {
    CollectUsage(from, part.substr(1, part.size() - 2), step);
  } else {
    for (InputControl* child : from->children()) {
      bool hit = Glob(part, child->name());
      for (const std::string& alias : child->aliases()) hit = hit || Glob(part, alias);
      if (hit) step.push_back(child);
    }
  }
  std::vector<InputControl*> found;
  for (InputControl* control : step)
    for (InputControl* c : Match(control, parts, index + 1)) found.push_back(c);
  return found;
}

std::vector<InputControl*> InputControlPath::FindControls(const std::string& path,
                                                          const std::vector<InputDevice*>& devices) {
  const std::vector<std::string> parts = Split(path);
  std::vector<InputControl*> found;
  // For "" or "/" there is no parts[0] to read below.
  if (parts.empty()) return found;
  for (InputDevice* device : devices) {
    if (!MatchesLayout(parts[0], *device)) continue;
    // Part 0 has chosen the device, so "<Gamepad>" alone yields the device itself.
    for (InputControl* c : Match(device, parts, 1)) found.push_back(c);
  }
  return found;
}

}  // namespace engine
