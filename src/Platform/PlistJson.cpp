/*
 * Converts property-list values to JSON and back, and whole defaults domains to text and back.
 * toJson and fromJson recurse through arrays and dictionaries; what JSON cannot hold directly
 * leaves through tagged and returns through fromTagged, so the shapes those two agree on must
 * change together. encodeDomain and decodeDomain apply the same conversion at the top level. No
 * state is kept between calls.
 */
#include "Platform/PlistJson.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::PlistJson {

using json = nlohmann::json;

namespace {

// Decides whether a string can go into JSON as it is: dump throws on text that is not UTF-8, so
// toJson must divert such strings and keys first.
bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the string; a sequence
        // cut off by the end is refused before it is read.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of continuation bytes. C1 BF decodes to 0x7F, below
        // minimum[1] = 0x80, so it is refused.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string toBase64(const std::vector<uint8_t>& bytes) {
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return raw.toBase64().toStdString();
}

std::optional<std::vector<uint8_t>> fromBase64(const std::string& text) {
    // Without the abort option Qt skips invalid characters and returns other bytes than were
    // stored; with it, bad text fails and the caller refuses the tagged object.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::vector<uint8_t>(result.decoded.begin(), result.decoded.end());
}

// Builds an object of exactly two members, the size fromTagged insists on.
json tagged(const char* kind, json value) {
    json j = json::object();
    j[tagKey] = kind;
    j["value"] = std::move(value);
    return j;
}

// dump writes NaN and infinities as null, which would read back as absent and vanish from a
// dictionary, so they are stored as tagged words instead.
json realToJson(double d) {
    if (std::isnan(d)) return tagged("real", "nan");
    if (std::isinf(d)) return tagged("real", d > 0 ? "inf" : "-inf");
    return json(d);
}

// Accepts a plain number or the tagged form made by realToJson; any other word or shape gives
// nothing.
std::optional<double> realFromJson(const json& j) {
    if (j.is_number_float()) return j.get<double>();
    if (j.is_number_integer()) return static_cast<double>(j.get<int64_t>());
    if (j.is_number_unsigned()) return static_cast<double>(j.get<uint64_t>());
    if (j.is_object() && j.size() == 2 && j.contains(tagKey) && j.contains("value") && j[tagKey] == "real" &&
        j["value"].is_string()) {
        const auto& s = j["value"].get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

PlistValue::Dictionary dictionaryFromJson(const json& object) {
    PlistValue::Dictionary d;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A null member becomes absent and is left out, so a dictionary never gains an absent
        // entry here.
        PlistValue v = fromJson(it.value());
        if (!v.isAbsent()) d.emplace(it.key(), std::move(v));
    }
    return d;
}

json dictionaryToJson(const PlistValue::Dictionary& d) {
    json j = json::object();
    for (const auto& [key, value] : d)
        j[key] = toJson(value);
    return j;
}

/// The value of a well-formed tagged object, or nothing.
std::optional<PlistValue> fromTagged(const json& j) {
    // The caller must have checked that j is an object holding the tag key, because a const lookup
    // of a missing key is undefined. An extra member makes the object ordinary data.
    if (j.size() != 2 || !j.contains("value") || !j[tagKey].is_string()) return std::nullopt;
    const auto& kind = j[tagKey].get_ref<const std::string&>();
    const json& value = j["value"];
    if (kind == "real") {
        // Passes the whole object, since realFromJson checks the tag itself. A finite number under
        // this tag is refused, as toJson writes those untagged.
        if (auto d = realFromJson(j)) return PlistValue(*d);
    } else if (kind == "data" && value.is_string()) {
        if (auto bytes = fromBase64(value.get_ref<const std::string&>()))
            return PlistValue(PlistValue::Data{*bytes});
    } else if (kind == "date") {
        // The seconds may themselves be tagged: a NaN date holds a tagged real with the word nan
        // as its value.
        if (auto d = realFromJson(value)) return PlistValue(PlistValue::Date{*d});
    } else if (kind == "dictionary" && value.is_object()) {
        // Read with dictionaryFromJson and not fromJson, so a tag key inside is taken as a plain
        // key and not interpreted a second time.
        return PlistValue(dictionaryFromJson(value));
    } else if (kind == "dictionary" && value.is_array()) {
        // Keys JSON cannot hold as keys: [key, value] pairs, each key written as any string is.
        PlistValue::Dictionary d;
        for (const json& pair : value) {
            if (!pair.is_array() || pair.size() != 2) return std::nullopt;
            const PlistValue key = fromJson(pair[0]);
            // One malformed pair refuses the whole list; fromJson then reads the enclosing object
            // as an ordinary dictionary.
            if (!key.asString()) return std::nullopt;
            PlistValue v = fromJson(pair[1]);
            if (!v.isAbsent()) d.emplace(*key.asString(), std::move(v));
        }
        return PlistValue(std::move(d));
    } else if (kind == "bytes" && value.is_string()) {
        if (auto bytes = fromBase64(value.get_ref<const std::string&>()))
            return PlistValue(std::string(bytes->begin(), bytes->end()));
    }
    return std::nullopt;
}

} // namespace

json toJson(const PlistValue& value) {
    switch (value.kind()) {
    case PlistValue::Kind::absent:
        return json(nullptr);
    case PlistValue::Kind::boolean:
        return json(*value.asBool());
    case PlistValue::Kind::integer:
        return json(*value.asInteger());
    case PlistValue::Kind::real:
        return realToJson(*value.asDouble());
    case PlistValue::Kind::string: {
        const std::string& s = *value.asString();
        if (isValidUtf8(s)) return json(s);
        // File paths and the like may hold bytes that are not UTF-8; keep them exactly.
        return tagged("bytes", toBase64(std::vector<uint8_t>(s.begin(), s.end())));
    }
    case PlistValue::Kind::data:
        return tagged("data", toBase64(value.asData()->bytes));
    case PlistValue::Kind::date:
        return tagged("date", realToJson(value.asDate()->secondsSince1970));
    case PlistValue::Kind::array: {
        json j = json::array();
        for (const auto& element : *value.asArray())
            j.push_back(toJson(element));
        return j;
    }
    case PlistValue::Kind::dictionary: {
        const auto& d = *value.asDictionary();
        // Tested before the tag key: a single such key turns the whole dictionary into pairs,
        // where a key equal to the tag key is harmless because it is no longer an object member.
        if (std::any_of(d.begin(), d.end(), [](const auto& entry) { return !isValidUtf8(entry.first); })) {
            json pairs = json::array();
            for (const auto& [key, v] : d)
                pairs.push_back(json::array({toJson(PlistValue(key)), toJson(v)}));
            return tagged("dictionary", std::move(pairs));
        }
        json j = dictionaryToJson(d);
        // A plain dictionary that holds the tag key would otherwise read back as a tagged value.
        if (d.count(tagKey)) return tagged("dictionary", std::move(j));
        return j;
    }
    }
    return json(nullptr);
}

PlistValue fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return PlistValue(j.get<bool>());
    case json::value_t::number_integer:
        return PlistValue(j.get<int64_t>());
    // The parser gives non-negative integers this type, so an ordinary 5 arrives here and becomes
    // a signed integer. Past 9223372036854775807 the value no longer fits and becomes a double,
    // which may round it.
    case json::value_t::number_unsigned: {
        const auto u = j.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return PlistValue(static_cast<int64_t>(u));
        return PlistValue(static_cast<double>(u));
    }
    case json::value_t::number_float:
        return PlistValue(j.get<double>());
    case json::value_t::string:
        return PlistValue(j.get<std::string>());
    case json::value_t::array: {
        PlistValue::Array a;
        a.reserve(j.size());
        // Unlike in a dictionary, a null element stays as an absent value, so later elements keep
        // their positions.
        for (const auto& element : j)
            a.push_back(fromJson(element));
        return PlistValue(std::move(a));
    }
    case json::value_t::object:
        if (j.contains(tagKey))
            if (auto v = fromTagged(j)) return *v;
        return PlistValue(dictionaryFromJson(j));
    default:
        return PlistValue();
    }
}

std::string encodeDomain(const PlistValue::Dictionary& values) {
    // A domain with the tag key or a key that is not UTF-8 is written tagged, as a nested one is.
    return toJson(PlistValue(values)).dump(2) + "\n";
}

std::optional<PlistValue::Dictionary> decodeDomain(const std::string& text) {
    // With exceptions off, malformed text yields a discarded value, which the next check turns
    // into nothing.
    const json j = json::parse(text, nullptr, /*allow_exceptions*/ false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // Only the dictionary tag is unwrapped here, since a domain must be a dictionary. A top level
    // tagged as data, for example, is read as two ordinary keys.
    if (j.contains(tagKey) && j[tagKey] == "dictionary")
        if (auto tagged = fromTagged(j); tagged && tagged->asDictionary()) return *tagged->asDictionary();
    return dictionaryFromJson(j);
}

} // namespace Platform::PlistJson
