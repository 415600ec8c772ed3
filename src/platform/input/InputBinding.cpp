/*
 * Searches a semicolon-separated tag list for one group by comparing whole tags, without regard to
 * case.
 */
#include "platform/input/InputBinding.h"

#include <cctype>

namespace engine {

bool InputBinding::HasGroup(const std::string& group) const {
  size_t start = 0;
  while (start <= groups.size()) {
    size_t end = groups.find(';', start);
    // The last tag has no separator: in "Gamepad;Touch" it ends at 13, so start becomes 14 and the
    // loop stops.
    if (end == std::string::npos) end = groups.size();
    const std::string tag = groups.substr(start, end - start);
    bool same = !tag.empty() && tag.size() == group.size();
    for (size_t i = 0; same && i < tag.size(); ++i)
      same = std::tolower(static_cast<unsigned char>(tag[i])) == std::tolower(static_cast<unsigned char>(group[i]));
    if (same) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace engine
