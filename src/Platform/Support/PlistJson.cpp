#include "Platform/Support/PlistJson.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "Platform/Support/InputLimits.h"

namespace Platform::PlistJson {

using json = nlohmann::json;
using Foreign = PlistValue::Foreign;

namespace {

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
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string toBase64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::optional<std::string> fromBase64(const std::string& text) {
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return result.decoded.toStdString();
}

/// A whole number as JSON writes it: an optional minus and digits only.
bool isWholeNumberText(const std::string& text) {
    const size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    return text.size() > start && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Reading, first pass: the JSON as it stands ---------------------------------------------
//
// The text becomes a plain tree of values, one per JSON value and of the same shape (objects as
// dictionaries, null and numbers beyond 64 bits as foreign values), without recursion: the parser
// keeps its own stack, and so does this. Containers deeper than the limit are skipped whole.

class PlainTreeBuilder {
  public:
    bool null() { return add(PlistValue(Foreign{})); }
    bool boolean(bool v) { return add(PlistValue(v)); }
    bool number_integer(json::number_integer_t v) { return add(PlistValue(static_cast<int64_t>(v))); }
    bool number_unsigned(json::number_unsigned_t v) {
        if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return add(PlistValue(static_cast<int64_t>(v)));
        return add(PlistValue(Foreign{Foreign::Form::number, std::to_string(v), {}}));
    }
    bool number_float(json::number_float_t v, const std::string& text) {
        // A whole number that no 64-bit integer holds: its digits, not a rounded double.
        if (isWholeNumberText(text)) return add(PlistValue(Foreign{Foreign::Form::number, text, {}}));
        return add(PlistValue(v));
    }
    bool string(std::string& v) { return add(PlistValue(std::move(v))); }
    bool binary(json::binary_t&) { return true; } // JSON text has no binary values
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& k) {
        if (skipping_ == 0) stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
        errorAt_ = position;
        errorText_ = e.what();
        return false;
    }

    PlistValue& root() { return root_; }
    std::size_t dropped() const { return dropped_; }
    std::size_t errorAt() const { return errorAt_; }
    const std::string& errorText() const { return errorText_; }

  private:
    struct Frame {
        bool object = false;
        PlistValue::Dictionary entries;
        PlistValue::Array elements;
        std::string key;
    };

    bool open(bool object) {
        if (skipping_ > 0 || stack_.size() >= static_cast<size_t>(InputLimits::maxDepth)) {
            ++skipping_;
            return true;
        }
        stack_.push_back(Frame{object, {}, {}, {}});
        return true;
    }
    bool close() {
        if (skipping_ > 0) {
            if (--skipping_ == 0) ++dropped_;
            return true;
        }
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        return add(f.object ? PlistValue(std::move(f.entries)) : PlistValue(std::move(f.elements)));
    }
    bool add(PlistValue v) {
        if (skipping_ > 0) return true;
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.object)
            top.entries.insert_or_assign(std::move(top.key), std::move(v)); // a repeated key: the last wins
        else
            top.elements.push_back(std::move(v));
        return true;
    }

    std::vector<Frame> stack_;
    PlistValue root_;
    std::size_t skipping_ = 0;
    std::size_t dropped_ = 0;
    std::size_t errorAt_ = 0;
    std::string errorText_;
};

// ---- Reading, second pass: the values the plain tree stands for -----------------------------
//
// Recursive, but over a tree no deeper than the limit.

PlistValue interpret(PlistValue&& plain, bool element);

PlistValue::Dictionary interpretEntries(PlistValue::Dictionary&& object) {
    for (auto& entry : object)
        entry.second = interpret(std::move(entry.second), false);
    return std::move(object);
}

std::optional<double> specialReal(const PlistValue& plain) {
    const std::string* s = plain.asString();
    if (!s) return std::nullopt;
    if (*s == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (*s == "inf") return std::numeric_limits<double>::infinity();
    if (*s == "-inf") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

/// The tag's kind and value of an object of exactly those two entries.
std::optional<std::pair<std::string, PlistValue*>> tagParts(PlistValue::Dictionary& object) {
    if (object.size() != 2) return std::nullopt;
    auto tag = object.find(tagKey);
    auto value = object.find("value");
    if (tag == object.end() || value == object.end() || !tag->second.asString()) return std::nullopt;
    return std::make_pair(*tag->second.asString(), &value->second);
}

std::optional<double> realOf(PlistValue& plain) {
    if (auto i = plain.asInteger()) return static_cast<double>(*i);
    if (auto d = plain.asDouble()) return *d;
    if (auto* object = plain.editDictionary())
        if (auto parts = tagParts(*object); parts && parts->first == "real")
            return specialReal(*parts->second);
    return std::nullopt;
}

/// A key of the pairs form: a string, or the tagged bytes of one that is not UTF-8.
std::optional<std::string> pairKey(PlistValue& plain) {
    if (const std::string* s = plain.asString()) return *s;
    if (auto* object = plain.editDictionary())
        if (auto parts = tagParts(*object); parts && parts->first == "bytes" && parts->second->asString())
            return fromBase64(*parts->second->asString());
    return std::nullopt;
}

/// The typed value a well-formed tagged object stands for; the object is left as it was otherwise.
std::optional<PlistValue> interpretTagged(PlistValue::Dictionary& object) {
    auto parts = tagParts(object);
    if (!parts) return std::nullopt;
    const std::string& kind = parts->first;
    PlistValue& value = *parts->second;
    if (kind == "real") {
        if (auto d = specialReal(value)) return PlistValue(*d);
    } else if (kind == "data" && value.asString()) {
        if (auto bytes = fromBase64(*value.asString()))
            return PlistValue(PlistValue::Data{std::vector<uint8_t>(bytes->begin(), bytes->end())});
    } else if (kind == "date") {
        if (auto d = realOf(value)) return PlistValue(PlistValue::Date{*d});
    } else if (kind == "dictionary" && value.asDictionary()) {
        return PlistValue(interpretEntries(std::move(*value.editDictionary())));
    } else if (kind == "dictionary" && value.asArray()) {
        // Keys JSON cannot hold as keys: [key, value] pairs. Checked whole before anything is taken.
        PlistValue::Array& pairs = *value.editArray();
        std::vector<std::string> keys;
        keys.reserve(pairs.size());
        for (PlistValue& pair : pairs) {
            PlistValue::Array* two = pair.editArray();
            if (!two || two->size() != 2) return std::nullopt;
            auto key = pairKey((*two)[0]);
            if (!key) return std::nullopt;
            keys.push_back(std::move(*key));
        }
        PlistValue::Dictionary d;
        for (size_t i = 0; i < pairs.size(); ++i)
            d.emplace(std::move(keys[i]), interpret(std::move((*pairs[i].editArray())[1]), false));
        return PlistValue(std::move(d));
    } else if (kind == "bytes" && value.asString()) {
        if (auto bytes = fromBase64(*value.asString())) return PlistValue(std::move(*bytes));
    }
    return std::nullopt;
}

PlistValue interpret(PlistValue&& plain, bool element) {
    if (const Foreign* f = plain.asForeign(); f && f->form == Foreign::Form::null && element)
        return PlistValue(); // an array can hold an absent value, and writes it back as null
    if (auto* array = plain.editArray()) {
        for (PlistValue& e : *array)
            e = interpret(std::move(e), true);
        return std::move(plain);
    }
    if (auto* object = plain.editDictionary()) {
        if (!object->count(tagKey)) return PlistValue(interpretEntries(std::move(*object)));
        if (auto typed = interpretTagged(*object)) return std::move(*typed);
        // Kept as read, entries and all, so that it is written back unchanged.
        return PlistValue(Foreign{Foreign::Form::object, {}, std::move(*object)});
    }
    return std::move(plain);
}

// ---- Writing ------------------------------------------------------------------------------
//
// The layout of a two-space indented JSON dump, with indentation that stops growing past a few
// levels so that the size stays linear in the values, or of a compact one without any space.
// Recursive, but a value whose JSON would nest deeper than the limit is left out, as reading would
// drop it.

constexpr int maxIndentLevels = 16;

enum class Form { scalar, container, tagged, taggedTwice, pairs };

// A dictionary's entries, held in place or shared with a domain.
const PlistValue& entryValue(const PlistValue& v) {
    return v;
}
const PlistValue& entryValue(const std::shared_ptr<const PlistValue>& v) {
    return *v;
}

/// Whether a dictionary needs the pairs form (a key that is not UTF-8) or the tagged form.
template <class Entries> Form dictionaryForm(const Entries& d) {
    bool tagged = false;
    for (const auto& [key, value] : d) {
        if (!isValidUtf8(key)) return Form::pairs;
        if (key == tagKey) tagged = true;
    }
    return tagged ? Form::tagged : Form::container;
}

Form formOf(const PlistValue& v, bool plain) {
    switch (v.kind()) {
    case PlistValue::Kind::real:
        return std::isfinite(*v.asDouble()) || plain ? Form::scalar : Form::container;
    case PlistValue::Kind::string:
        return isValidUtf8(*v.asString()) ? Form::scalar : Form::container;
    case PlistValue::Kind::data:
        return Form::container;
    case PlistValue::Kind::date:
        return std::isfinite(v.asDate()->secondsSince1970) ? Form::container : Form::tagged;
    case PlistValue::Kind::array:
        return Form::container;
    case PlistValue::Kind::dictionary:
        return plain ? Form::container : dictionaryForm(*v.asDictionary());
    case PlistValue::Kind::foreign:
        return v.asForeign()->form == Foreign::Form::object ? Form::container : Form::scalar;
    default:
        return Form::scalar;
    }
}

/// Levels of JSON objects and arrays the value opens before its own content.
int levelsOf(Form form) {
    switch (form) {
    case Form::scalar:
        return 0;
    case Form::container:
        return 1;
    case Form::tagged:
    case Form::taggedTwice:
        return 2;
    case Form::pairs:
        return 4; // the tag, the list of pairs, a pair, a key's tagged bytes
    }
    return 0;
}

/// Where a writer's text goes but its length: what a text would take, found without making it.
struct Measure {
    std::size_t bytes = 0;
    Measure& operator+=(char) { return ++bytes, *this; }
    Measure& operator+=(const char* s) { return bytes += std::strlen(s), *this; }
    Measure& operator+=(const std::string& s) { return bytes += s.size(), *this; }
    void append(std::size_t count, char) { bytes += count; }
};

template <class Out> class Writer {
  public:
    Writer(Out& out, Layout layout) : out_(out), compact_(layout == Layout::compact) {}

    /// Writes `v` as an element of a container `depth` levels deep (0: the whole text), unless
    /// its JSON would be too deep; answers whether it was written.
    bool fits(const PlistValue& v, int depth, bool plain) const {
        return depth + levelsOf(formOf(v, plain)) <= InputLimits::maxDepth;
    }

    void value(const PlistValue& v, int depth, bool plain) {
        switch (v.kind()) {
        case PlistValue::Kind::absent:
            out_ += "null";
            return;
        case PlistValue::Kind::boolean:
            out_ += *v.asBool() ? "true" : "false";
            return;
        case PlistValue::Kind::integer:
            out_ += std::to_string(*v.asInteger());
            return;
        case PlistValue::Kind::real:
            real(*v.asDouble(), depth);
            return;
        case PlistValue::Kind::string: {
            const std::string& s = *v.asString();
            // File paths and the like may hold bytes that are not UTF-8; keep them exactly.
            if (isValidUtf8(s))
                text(s);
            else
                tagged("bytes", depth, [&](int) { text(toBase64(s)); });
            return;
        }
        case PlistValue::Kind::data: {
            const auto& bytes = v.asData()->bytes;
            tagged("data", depth, [&](int) { text(toBase64(std::string(bytes.begin(), bytes.end()))); });
            return;
        }
        case PlistValue::Kind::date:
            tagged("date", depth, [&](int inner) { real(v.asDate()->secondsSince1970, inner); });
            return;
        case PlistValue::Kind::array:
            array(*v.asArray(), depth, plain);
            return;
        case PlistValue::Kind::dictionary:
            dictionary(*v.asDictionary(), depth, plain);
            return;
        case PlistValue::Kind::foreign:
            foreign(*v.asForeign(), depth);
            return;
        }
    }

    template <class Entries> void dictionary(const Entries& d, int depth, bool plain) {
        switch (plain ? Form::container : dictionaryForm(d)) {
        case Form::pairs:
            tagged("dictionary", depth, [&](int inner) { pairs(d, inner); });
            return;
        case Form::tagged:
            // A plain dictionary that holds the tag key would otherwise read back as a tagged value.
            tagged("dictionary", depth, [&](int inner) { object(d, inner, false); });
            return;
        default:
            object(d, depth, plain);
            return;
        }
    }

  private:
    void indent(int depth) {
        if (compact_) return;
        out_ += '\n';
        out_.append(static_cast<size_t>(2 * std::min(depth, maxIndentLevels)), ' ');
    }
    void text(const std::string& s) { out_ += json(s).dump(); }
    void key(const std::string& k) {
        // Keys are UTF-8 here (others take the pairs form); a stray byte must not throw on the writer.
        out_ += json(k).dump(-1, ' ', false, json::error_handler_t::replace);
        out_ += compact_ ? ":" : ": ";
    }
    void real(double d, int depth) {
        if (std::isnan(d))
            tagged("real", depth, [&](int) { text("nan"); });
        else if (std::isinf(d))
            tagged("real", depth, [&](int) { text(d > 0 ? "inf" : "-inf"); });
        else
            out_ += json(d).dump();
    }
    void foreign(const Foreign& f, int depth) {
        if (f.form == Foreign::Form::number && isWholeNumberText(f.digits))
            out_ += f.digits;
        else if (f.form == Foreign::Form::object)
            object(f.entries, depth, true);
        else
            out_ += "null";
    }

    /// {"$plist": kind, "value": …}, the value written by `inner` one level down.
    template <class Inner> void tagged(const char* kind, int depth, Inner inner) {
        out_ += '{';
        indent(depth + 1);
        key(tagKey);
        text(kind);
        out_ += ',';
        indent(depth + 1);
        key("value");
        inner(depth + 1);
        indent(depth);
        out_ += '}';
    }

    void array(const PlistValue::Array& a, int depth, bool plain) {
        bool first = true;
        out_ += '[';
        for (const PlistValue& e : a) {
            if (!fits(e, depth + 1, plain)) continue;
            if (!first) out_ += ',';
            first = false;
            indent(depth + 1);
            value(e, depth + 1, plain);
        }
        if (!first) indent(depth);
        out_ += ']';
    }

    template <class Entries> void object(const Entries& d, int depth, bool plain) {
        bool first = true;
        out_ += '{';
        for (const auto& [k, held] : d) {
            const PlistValue& e = entryValue(held);
            // An absent value is no entry (setting one removes the key).
            if (e.isAbsent() || !fits(e, depth + 1, plain)) continue;
            if (!first) out_ += ',';
            first = false;
            indent(depth + 1);
            key(k);
            value(e, depth + 1, plain);
        }
        if (!first) indent(depth);
        out_ += '}';
    }

    template <class Entries> void pairs(const Entries& d, int depth) {
        bool first = true;
        out_ += '[';
        for (const auto& [k, held] : d) {
            const PlistValue& e = entryValue(held);
            if (e.isAbsent() || !fits(e, depth + 2, false)) continue;
            if (!first) out_ += ',';
            first = false;
            indent(depth + 1);
            out_ += '[';
            indent(depth + 2);
            value(PlistValue(k), depth + 2, false);
            out_ += ',';
            indent(depth + 2);
            value(e, depth + 2, false);
            indent(depth + 1);
            out_ += ']';
        }
        if (!first) indent(depth);
        out_ += ']';
    }

    Out& out_;
    bool compact_;
};

/// The line and column (1-based, in bytes) of the byte at `index`.
Damage placeOf(const std::string& text, size_t index) {
    Damage d;
    size_t lineStart = 0;
    for (size_t i = 0; i < index && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++d.line;
            lineStart = i + 1;
        }
    d.column = index - lineStart + 1;
    return d;
}

/// The parser's message without its code and its own idea of the place.
std::string damageText(const std::string& message) {
    auto at = message.find("column ");
    if (at != std::string::npos) {
        auto colon = message.find(": ", at);
        if (colon != std::string::npos) return message.substr(colon + 2);
    }
    auto bracket = message.find("] ");
    return bracket == std::string::npos ? message : message.substr(bracket + 2);
}

} // namespace

std::string encodeDomain(const PlistValue::Dictionary& values, Layout layout) {
    std::string out;
    Writer(out, layout).dictionary(values, 0, false);
    out += '\n';
    return out;
}

std::string encodeDomain(const SharedValues& values, Layout layout, std::size_t reserve) {
    std::string out;
    out.reserve(reserve);
    Writer(out, layout).dictionary(values, 0, false);
    out += '\n';
    return out;
}

std::size_t encodedSize(const SharedValues& values, Layout layout) {
    Measure size;
    Writer(size, layout).dictionary(values, 0, false);
    return size.bytes + 1;
}

std::optional<DecodedDomain> decodeDomainReport(const std::string& text, Damage* damage) {
    PlainTreeBuilder builder;
    const bool parsed = json::sax_parse(text, &builder, json::input_format_t::json, /*strict*/ true);
    if (!parsed) {
        if (damage) {
            // The parser counts the bytes it read, the bad one last; a NUL ends its reading unread.
            size_t at = builder.errorAt() > 0 ? builder.errorAt() - 1 : 0;
            if (builder.errorAt() < text.size() && text[builder.errorAt()] == '\0') at = builder.errorAt();
            *damage = placeOf(text, std::min(at, text.empty() ? 0 : text.size() - 1));
            damage->what = damageText(builder.errorText());
        }
        return std::nullopt;
    }
    PlistValue::Dictionary* top = builder.root().editDictionary();
    if (!top) {
        if (damage) *damage = Damage{1, 1, "the top level is not an object"};
        return std::nullopt;
    }
    DecodedDomain out;
    out.droppedTooDeep = builder.dropped();
    // The domain itself may be tagged (it holds the tag key, or a key that is not UTF-8); a top
    // level that merely carries the tag key is a domain of those keys.
    if (top->count(tagKey)) {
        if (auto tagged = interpretTagged(*top); tagged && tagged->asDictionary()) {
            out.values = std::move(*tagged->editDictionary());
            return out;
        }
    }
    out.values = interpretEntries(std::move(*top));
    return out;
}

std::optional<PlistValue::Dictionary> decodeDomain(const std::string& text) {
    auto decoded = decodeDomainReport(text);
    if (!decoded) return std::nullopt;
    return std::move(decoded->values);
}

} // namespace Platform::PlistJson
