#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Base/PlistValue.h"

namespace Platform {

/// The JSON form of property-list values, as the defaults files store them. Kinds JSON lacks
/// (data, dates, non-finite doubles, strings that are not UTF-8) and dictionaries that hold the
/// tag key are written as tagged objects {"$plist": kind, "value": ...}, so every value reads
/// back as the kind it was written. Integers stay integers and doubles stay doubles (1.0).
///
/// What this program does not understand is kept as it stands (`PlistValue::Foreign`): a null
/// entry of an object, a whole number beyond 64 bits, an object with the tag key that is no
/// well-formed tagged value. A null element of an array reads as an absent value (written back as
/// null). Values nested deeper than `InputLimits::maxDepth` levels of JSON are dropped on reading
/// and never written, and neither direction recurses past that depth.
namespace PlistJson {

inline constexpr const char* tagKey = "$plist";

/// Where a text stopped being JSON, and how.
struct Damage {
    /// 1-based; the column counts bytes.
    std::size_t line = 1;
    std::size_t column = 1;
    std::string what;
};

/// What a defaults file holds, and how much of it could not be kept.
struct DecodedDomain {
    PlistValue::Dictionary values;
    /// Values dropped because they were nested too deeply.
    std::size_t droppedTooDeep = 0;
};

/// A domain whose values are shared with their owner, who replaces a value and never changes one.
using SharedValues = std::map<std::string, std::shared_ptr<const PlistValue>>;

/// How a defaults file is laid out: indented for a person to read, or compact, the smallest text
/// of the same values. Both read back the same.
enum class Layout { indented, compact };

/// The text of a defaults file: a JSON object of the domain's keys. Its size grows linearly with
/// the values (indentation stops growing past a few levels).
std::string encodeDomain(const PlistValue::Dictionary& values, Layout layout = Layout::indented);
/// The same text, from values held without a copy; `reserve` bytes are set aside for it at once (a
/// text grown piece by piece takes up to twice its size).
std::string encodeDomain(const SharedValues& values, Layout layout = Layout::indented,
                         std::size_t reserve = 0);
/// The size of that text, found without making it.
std::size_t encodedSize(const SharedValues& values, Layout layout = Layout::indented);
/// Nothing when the text is not JSON or its top level is not an object; `damage` then says where.
std::optional<DecodedDomain> decodeDomainReport(const std::string& text, Damage* damage = nullptr);
std::optional<PlistValue::Dictionary> decodeDomain(const std::string& text);

} // namespace PlistJson
} // namespace Platform
