/*
 * Turns the raw bytes of a fuzz input into structured values, and damages or compares such values
 * for the targets. Bytes is a cursor whose reads, save rest, come down to byte(), so the end of
 * the input is handled in one place; plist builds nested values from it by calling itself with a
 * smaller depth. The order of the reads is the input format: changing it gives seeds and saved
 * inputs another meaning. grown takes the whole input at once and uses no cursor.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

using Platform::PlistValue;

namespace FuzzSupport {

void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz invariant broken: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

std::uint8_t Bytes::byte() {
    return empty() ? 0 : data_[pos_++];
}

// Big-endian, with zeros for bytes that are missing: an input that ends after 01 02 gives
// 0x01020000.
std::uint32_t Bytes::u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | byte();
    return v;
}

// Built up unsigned, then copied bit for bit, so every 64-bit pattern can come out: eight FF bytes
// give -1.
std::int64_t Bytes::i64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | byte();
    std::int64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The first byte picks the kind: three of eight values give NaN or an infinity, two a whole number
// from -128 to 127, and three any bit pattern. On a used-up input that byte is 0, so the answer is
// NaN.
double Bytes::real() {
    switch (byte() % 8) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -std::numeric_limits<double>::infinity();
    case 3:
    case 4:
        return static_cast<double>(static_cast<std::int8_t>(byte()));
    default: {
        const std::uint64_t bits = static_cast<std::uint64_t>(i64());
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    }
}

std::size_t Bytes::below(std::size_t n) {
    return n == 0 ? 0 : u32() % n;
}

// A length above maxLength is capped, not wrapped: 200 with a maximum of 64 asks for 64 bytes, and
// fewer come back if the input ends first.
std::string Bytes::text(std::size_t maxLength) {
    const std::size_t length = std::min<std::size_t>(byte(), maxLength);
    std::string out;
    for (std::size_t i = 0; i < length && !empty(); ++i)
        out.push_back(static_cast<char>(byte()));
    return out;
}

std::string Bytes::wordOrText(const std::vector<std::string>& words) {
    if (!words.empty() && byte() % 4 != 0) return words[below(words.size())];
    return text();
}

std::string Bytes::rest() {
    std::string out(reinterpret_cast<const char*>(data_) + std::min(pos_, size_),
                    size_ - std::min(pos_, size_));
    pos_ = size_;
    return out;
}

namespace {
// `piece` `count` times over, by doubling what is already there: a few copies instead of thousands
// of appends, which cost a fifth of a grown input's execution.
void appendRepeated(std::string& out, std::string_view piece, std::size_t count) {
    if (piece.empty() || count == 0) return;
    const std::size_t start = out.size(), total = piece.size() * count;
    out += piece;
    // For "ab" five times the text grows from 2 to 4 to 8 bytes, and the last copy takes only the
    // 2 still missing from 10.
    while (out.size() - start < total) {
        const std::size_t done = out.size() - start;
        out.append(out, start, std::min(done, total - done));
    }
}
} // namespace

std::string grown(const std::uint8_t* data, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    if (size < 7 || data[0] != 0xff || data[1] != 0xfe) return std::string(text, size);
    // Count bytes 01 00 give 256 doubled, 512 repetitions; 03 00 would give 1536 and is capped at
    // 1024.
    std::size_t count = std::min<std::size_t>((std::size_t(data[2]) << 8 | data[3]) * 2, grownMaxCount);
    std::size_t at = 7;
    // Takes the next bytes in order, clipped to what is left, so a length that reaches past the
    // end gives a shorter or empty piece. The calls below must keep the order of the format.
    auto piece = [&](std::size_t wanted) {
        const std::size_t n = std::min(wanted, size - at);
        const std::string_view out(text + at, n);
        at += n;
        return out;
    };
    const std::string_view head = piece(data[4]), prefix = piece(data[5]), suffix = piece(data[6]);
    const std::string_view middle = piece(size - at);
    const std::size_t fixed = head.size() + middle.size();
    // Only the repetitions are cut to fit the limit: with 96 fixed bytes and 8 per repetition, at
    // most (4096 - 96) / 8 = 500 remain. The inner min keeps the unsigned subtraction from
    // wrapping when the fixed part alone is over the limit, and the condition avoids dividing by
    // zero.
    if (!prefix.empty() || !suffix.empty())
        count = std::min(count, (grownLimit - std::min(grownLimit, fixed)) / (prefix.size() + suffix.size()));
    std::string out;
    out.reserve(fixed + count * (prefix.size() + suffix.size()));
    out += head;
    appendRepeated(out, prefix, count);
    out += middle;
    appendRepeated(out, suffix, count);
    return out;
}

PlistValue plist(Bytes& in, const std::vector<std::string>& words, int depth) {
    // At depth 0 the two container kinds are out of reach, which ends the recursion. A used-up
    // input picks case 0.
    switch (in.byte() % (depth > 0 ? 9 : 7)) {
    case 0:
        return PlistValue();
    case 1:
        return PlistValue(in.flag());
    case 2:
        return PlistValue(in.byte() % 2 ? in.i64()
                                        : static_cast<std::int64_t>(static_cast<std::int8_t>(in.byte())));
    case 3:
        return PlistValue(in.real());
    case 4:
        return PlistValue(in.wordOrText(words));
    case 5: {
        PlistValue::Data data;
        const std::string bytes = in.text(32);
        data.bytes.assign(bytes.begin(), bytes.end());
        return PlistValue(std::move(data));
    }
    case 6:
        return PlistValue(PlistValue::Date{in.real()});
    case 7: {
        PlistValue::Array array;
        const std::size_t n = in.byte() % 6;
        for (std::size_t i = 0; i < n && !in.empty(); ++i)
            array.push_back(plist(in, words, depth - 1));
        return PlistValue(std::move(array));
    }
    default: {
        PlistValue::Dictionary dict;
        const std::size_t n = in.byte() % 6;
        for (std::size_t i = 0; i < n && !in.empty(); ++i) {
            // The key is read before its value. A key drawn twice keeps the later value, so there
            // may be fewer than n entries.
            std::string key = in.wordOrText(words);
            dict[std::move(key)] = plist(in, words, depth - 1);
        }
        return PlistValue(std::move(dict));
    }
    }
}

// A value that is no array becomes a list of one, so the number 5 comes back as one record holding
// 5 under fuzzUnknownField. Each element returned is a dictionary.
PlistValue::Array damagedRecords(const PlistValue& value) {
    PlistValue::Array records = value.asArray() ? *value.asArray() : PlistValue::Array{value};
    for (auto& r : records)
        if (!r.asDictionary()) r = PlistValue(PlistValue::Dictionary{{"fuzzUnknownField", r}});
    return records;
}

namespace {
bool sameFuzzDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

// Containers are walked here and not left to ==, which would find a NaN deep inside unequal to
// itself. The kinds are compared first, so the accessors below can be dereferenced.
bool samePlist(const PlistValue& a, const PlistValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case PlistValue::Kind::real:
        return sameFuzzDouble(*a.asDouble(), *b.asDouble());
    case PlistValue::Kind::date:
        return sameFuzzDouble(a.asDate()->secondsSince1970, b.asDate()->secondsSince1970);
    case PlistValue::Kind::array: {
        const auto& x = *a.asArray();
        const auto& y = *b.asArray();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!samePlist(x[i], y[i])) return false;
        return true;
    }
    case PlistValue::Kind::dictionary: {
        const auto& x = *a.asDictionary();
        const auto& y = *b.asDictionary();
        if (x.size() != y.size()) return false;
        // Both dictionaries are walked in step, which relies on equal keys coming in the same
        // order; the size check keeps j from running past its end.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !samePlist(i->second, j->second)) return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace FuzzSupport
