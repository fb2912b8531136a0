#pragma once
#include <string>
#include <vector>

/// User-perceived characters (grapheme clusters) of UTF-8 text: an emoji with its modifiers, or a
/// letter with its combining marks, counts as one.
namespace Graphemes {
std::vector<std::string> split(const std::string& text);
size_t count(const std::string& text);
/// Text with leading and trailing white space and line breaks removed.
std::string trimmed(const std::string& text);
/// Text of more than `limit` characters as its first `head`, "…" and its last `tail` characters.
std::string shortened(const std::string& text, size_t limit, size_t head, size_t tail);
} // namespace Graphemes
