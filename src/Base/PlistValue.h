#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

/// A property-list value that keeps its kind: absent, Bool, integer, double, string, data, date,
/// array or dictionary, or a foreign value. Reading as the wrong kind gives nothing, never a conversion.
class PlistValue {
  public:
    struct Data {
        std::vector<uint8_t> bytes;
        bool operator==(const Data&) const = default;
    };
    struct Date {
        double secondsSince1970 = 0;
        bool operator==(const Date&) const = default;
    };
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    /// A stored value of a form this program does not read, kept so that saving the domain writes it
    /// back as it was: a null where no absent value can stand (a dictionary's entry), a whole number
    /// beyond 64 bits (its digits), or an object that carries the tag of a typed value without being
    /// one (its entries, written back untagged). No typed read sees it.
    struct Foreign {
        enum class Form { null, number, object };
        Form form = Form::null;
        std::string digits;
        Dictionary entries;
        bool operator==(const Foreign& other) const; // below: it compares values of this class
    };

    enum class Kind { absent, boolean, integer, real, string, data, date, array, dictionary, foreign };

    PlistValue() = default;
    PlistValue(bool v) : v_(v) {}
    PlistValue(int v) : v_(static_cast<int64_t>(v)) {}
    PlistValue(int64_t v) : v_(v) {}
    PlistValue(uint32_t v) : v_(static_cast<int64_t>(v)) {}
    PlistValue(double v) : v_(v) {}
    PlistValue(const char* v) : v_(std::string(v)) {}
    PlistValue(std::string v) : v_(std::move(v)) {}
    PlistValue(Data v) : v_(std::move(v)) {}
    PlistValue(Date v) : v_(v) {}
    PlistValue(Array v) : v_(std::move(v)) {}
    PlistValue(Dictionary v) : v_(std::move(v)) {}
    PlistValue(Foreign v) : v_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isAbsent() const { return kind() == Kind::absent; }
    explicit operator bool() const = delete; // avoid accidental truth tests

    std::optional<bool> asBool() const { return get<bool>(); }
    std::optional<int64_t> asInteger() const { return get<int64_t>(); }
    std::optional<double> asDouble() const { return get<double>(); }
    /// An integer or a double, as a double; a Bool is not a number here.
    std::optional<double> asNumber() const {
        if (auto i = asInteger()) return static_cast<double>(*i);
        return asDouble();
    }
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const Data* asData() const { return std::get_if<Data>(&v_); }
    std::optional<Date> asDate() const { return get<Date>(); }
    const Array* asArray() const { return std::get_if<Array>(&v_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&v_); }
    const Foreign* asForeign() const { return std::get_if<Foreign>(&v_); }
    /// The array or dictionary held, to be changed in place (its elements moved out); null for
    /// other kinds.
    Array* editArray() { return std::get_if<Array>(&v_); }
    Dictionary* editDictionary() { return std::get_if<Dictionary>(&v_); }
    /// The dictionary, or an empty one when the value is of another kind.
    Dictionary dictionaryOrEmpty() const {
        if (const Dictionary* d = asDictionary()) return *d;
        return {};
    }

    bool operator==(const PlistValue&) const = default;

  private:
    template <class T> std::optional<T> get() const {
        if (auto p = std::get_if<T>(&v_)) return *p;
        return std::nullopt;
    }
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary, Foreign>
        v_;
};

inline bool PlistValue::Foreign::operator==(const Foreign& other) const {
    return form == other.form && digits == other.digits && entries == other.entries;
}

} // namespace Platform
