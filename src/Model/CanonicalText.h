#pragma once
#include <optional>
#include <string>

/// Text equality by characters rather than bytes: a precomposed "é" equals "e" with a combining accent,
/// as names and titles from different sources may use either form.
namespace CanonicalText {
bool equal(const std::string& a, const std::string& b);
bool equal(const std::optional<std::string>& a, const std::optional<std::string>& b);
} // namespace CanonicalText
