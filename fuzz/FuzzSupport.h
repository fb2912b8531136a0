#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/PlistValue.h"

/// What the fuzz targets share: structured values read out of the raw input, and a failure that
/// stops the run with the broken invariant named (abort, so libFuzzer and our driver both see it).
namespace FuzzSupport {

[[noreturn]] void fail(const char* condition, const char* file, int line);

/// Reads values off the front of the input; once it is used up every read answers zero or empty,
/// so a target never has to check how much is left.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte();
    bool flag() { return byte() & 1; }
    std::uint32_t u32();
    std::int64_t i64();
    /// Any double, NaN and infinities included, or a small whole number.
    double real();
    /// A number in [0, n); 0 when n is 0.
    std::size_t below(std::size_t n);
    /// Up to `maxLength` raw bytes, length first.
    std::string text(std::size_t maxLength = 64);
    /// Either one of `words` or raw text: structure the readers look for, and damage beside it.
    std::string wordOrText(const std::vector<std::string>& words);
    /// Everything not read yet.
    std::string rest();

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// The text an input stands for. Most inputs stand for themselves; one that begins with the bytes
/// FF FE stands for a head, a prefix repeated, a middle and a suffix repeated as often:
///   FF FE, count (2 bytes, big-endian, doubled), head, prefix and suffix lengths (1 byte each),
///   the head, the prefix, the suffix, then the middle (the rest).
/// So a small input reaches the depths the readers must cut off (a thousand open brackets, eight
/// times any reader's limit), which mutating a few bytes never would. Kept as small as the largest
/// plain input: libFuzzer keeps many such inputs (each repetition count is new coverage), every
/// reader's time goes with the length of its text, and at 16 KB they held the line readers to a
/// few hundred executions a second.
std::string grown(const std::uint8_t* data, std::size_t size);
inline constexpr std::size_t grownLimit = 4 * 1024;
inline constexpr std::size_t grownMaxCount = 1024;

/// An arbitrary property-list value whose dictionary keys and strings are drawn mostly from `words`.
Platform::PlistValue plist(Bytes& in, const std::vector<std::string>& words, int depth = 3);

/// The value as a list of records, each damaged as the value allows: an element that is no record
/// is put into one under a field the reader does not know.
Platform::PlistValue::Array damagedRecords(const Platform::PlistValue& value);

/// Equal as stored values: like ==, except that NaN equals NaN (a stored NaN reads back as NaN).
bool samePlist(const Platform::PlistValue& a, const Platform::PlistValue& b);

} // namespace FuzzSupport

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) ::FuzzSupport::fail(#condition, __FILE__, __LINE__);                               \
    } while (0)
