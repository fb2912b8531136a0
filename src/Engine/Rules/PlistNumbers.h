#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "Base/PlistValue.h"

/// Whole numbers out of property-list values, as the platform's number bridging gives them: an
/// integer in range, or a double that is a whole number in range. NaN, infinities, fractions and
/// values out of range give nothing.
namespace PlistNumbers {

template <class T> std::optional<T> exact(const Platform::PlistValue& v) {
    static_assert(std::is_integral_v<T>);
    if (auto i = v.asInteger()) {
        if constexpr (std::is_unsigned_v<T>) {
            if (*i < 0 || static_cast<uint64_t>(*i) > std::numeric_limits<T>::max()) return std::nullopt;
        } else {
            if (*i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) return std::nullopt;
        }
        return static_cast<T>(*i);
    }
    if (auto d = v.asDouble()) {
        if (!std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
        if (*d < static_cast<double>(std::numeric_limits<T>::min()) ||
            *d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
            return std::nullopt;
        return static_cast<T>(*d);
    }
    return std::nullopt;
}

/// A double truncated toward zero to a whole number, clamped to the 64-bit range; NaN gives 0.
inline int64_t truncated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

} // namespace PlistNumbers
