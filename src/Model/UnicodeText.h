#pragma once
#include <cstddef>
#include <string>

/// Unicode-aware clean-up of UTF-8 texts for names shown on the bars. Invalid UTF-8 is read as U+FFFD.
namespace UnicodeText {

/// `text` without the scalars of general category Format (Cf), and also without controls (Cc) when asked.
std::string removingFormatCharacters(const std::string& text, bool alsoControls);

/// `text` without white space and line breaks (Unicode separators, U+0009 to U+000D, U+0085) at either end.
std::string trimmed(const std::string& text);

/// The number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(const std::string& text);

/// The first `count` user-perceived characters of `text`.
std::string prefix(const std::string& text, std::size_t count);

} // namespace UnicodeText
