#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Platform/PlistValue.h"

namespace Platform {

/// The JSON form of property-list values, as the defaults files store them. Kinds JSON lacks
/// (data, dates, non-finite doubles, strings that are not UTF-8) and dictionaries that hold the
/// tag key are written as tagged objects {"$plist": kind, "value": ...}, so every value reads
/// back as the kind it was written. Integers stay integers and doubles stay doubles (1.0).
namespace PlistJson {

inline constexpr const char* tagKey = "$plist";

nlohmann::json toJson(const PlistValue& value);
/// JSON null reads as an absent value; a tagged object that is not well formed reads as a plain dictionary.
PlistValue fromJson(const nlohmann::json& json);

/// The text of a defaults file: a JSON object of the domain's keys.
std::string encodeDomain(const PlistValue::Dictionary& values);
/// Nothing when the text is not JSON or its top level is not an object.
std::optional<PlistValue::Dictionary> decodeDomain(const std::string& text);

} // namespace PlistJson
} // namespace Platform
