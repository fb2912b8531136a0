#pragma once
#include <optional>
#include <string>

#include "Base/PlistValue.h"

namespace Platform {

/// The XML form of property lists, as application bundles keep their information list.
namespace PlistXml {

/// The value of a property-list document; none when the text is not a well-formed property list.
/// Unknown elements make the document unreadable rather than being skipped.
std::optional<PlistValue> decode(const std::string& text);

} // namespace PlistXml
} // namespace Platform
