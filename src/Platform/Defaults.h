#pragma once
#include <memory>
#include <optional>
#include <string>

#include "Platform/PlistValue.h"

namespace Platform {

/// One defaults domain: a dictionary of property-list values by key. Reads are safe from any
/// thread; writes take effect at once and are persisted by the domain's store.
class Defaults {
  public:
    virtual ~Defaults() = default;
    /// The stored value, or an absent value.
    virtual PlistValue object(const std::string& key) const = 0;
    /// Stores `value`; an absent value removes the key. Writes to a read-only domain are ignored.
    virtual void set(const std::string& key, PlistValue value) = 0;
    void remove(const std::string& key) { set(key, PlistValue()); }
    virtual PlistValue::Dictionary dictionaryRepresentation() const = 0;
    virtual bool isReadOnly() const { return false; }
    /// The domain's name ("" for the standard domain of this app).
    virtual const std::string& name() const = 0;

    /// The platform's plain Boolean read: a Bool, or a number not equal to zero, or a string
    /// "YES"/"true"/"1"; anything else is false.
    bool boolValue(const std::string& key) const;
};

/// Where the domains come from: the app's standard domain, named suites and other apps' domains.
class DefaultsProvider {
  public:
    virtual ~DefaultsProvider() = default;
    virtual std::shared_ptr<Defaults> standard() = 0;
    /// A named suite of this app; absent when it cannot be opened (for example the app's own identifier).
    virtual std::shared_ptr<Defaults> suite(const std::string& name) = 0;
    /// Another app's domain, read-only; absent when unknown.
    virtual std::shared_ptr<const Defaults> foreign(const std::string& name) = 0;
};

} // namespace Platform
