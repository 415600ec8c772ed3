#pragma once
// The rich-text markup of labels. A tag is "<", an optional "/", a letter or "#", then anything up to the
// next ">" without another "<" in between ("<b>", "</color>", "<size=20>", "<#FF0000>",
// "<font=\"Sans\">"). Tags style the text and take no room; anything else is shown as written ("a < b").

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class RichText {
 public:
  // The text without its tags.
  static std::string StripTags(std::string_view text);
  // Characters (code points; each ill-formed UTF-8 piece shows as one replacement character).
  static std::size_t CharacterCount(std::string_view text);
};

}  // namespace engine
