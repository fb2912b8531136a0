#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Base/ObserverToken.h"
#include "Base/PlistValue.h"

namespace Platform {

/// What opening a domain found when its stored form was damaged.
struct DefaultsRecovery {
    /// The damaged file, where it stood.
    std::string file;
    /// Where it was moved, kept byte for byte.
    std::string setAside;
    /// Where the damage starts (1-based; 0 when the whole file was refused) and what it is.
    std::size_t line = 0;
    std::size_t column = 0;
    std::string damage;
    /// The last good generation loaded instead; empty when the domain started empty.
    std::string generation;
    bool operator==(const DefaultsRecovery&) const = default;
};

/// One defaults domain: a dictionary of property-list values by key. Reads are safe from any
/// thread; writes take effect at once and are persisted by the domain's store.
///
/// Every change is announced to the observers of its key, whichever path wrote it (a typed setter,
/// a store, a raw `set`): once per change, synchronously on the writing thread after the new value
/// is readable. A write of the value already stored is no change and is not announced.
class Defaults {
  public:
    /// Hears the new value of one key (absent when it was removed).
    using KeyObserver = std::function<void(const PlistValue& value)>;
    /// Hears every change of the domain.
    using DomainObserver = std::function<void(const std::string& key, const PlistValue& value)>;

    Defaults();
    virtual ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    /// The stored value, or an absent value.
    virtual PlistValue object(const std::string& key) const = 0;
    /// The same without a copy where the domain can share it, for values that may be large: it
    /// stays as it was read while the domain changes.
    virtual std::shared_ptr<const PlistValue> sharedObject(const std::string& key) const;
    /// Stores `value`; an absent value removes the key. Writes to a read-only domain are ignored.
    virtual void set(const std::string& key, PlistValue value) = 0;
    void remove(const std::string& key) { set(key, PlistValue()); }
    virtual PlistValue::Dictionary dictionaryRepresentation() const = 0;
    virtual bool isReadOnly() const { return false; }
    /// The domain's name ("" for the standard domain of this app).
    virtual const std::string& name() const = 0;
    /// Puts every change made so far into lasting storage before it returns; for quitting. Answers
    /// why some of them are not there, in words for the person; none when all are.
    virtual std::optional<std::string> flush() { return std::nullopt; }
    /// Set when the stored domain was found damaged as it was opened.
    virtual std::optional<DefaultsRecovery> recovery() const { return std::nullopt; }
    /// Why changes do not reach lasting storage now, in words for the person; absent while they do.
    virtual std::optional<std::string> savingProblem() const { return std::nullopt; }

    /// The platform's plain Boolean read: a Bool, or a number not equal to zero, or a string
    /// "YES"/"true"/"1"; anything else is false.
    bool boolValue(const std::string& key) const;

    /// Observes changes of `key` until the token goes. An observer removed while a change is being
    /// announced (by an earlier observer) is not called for it.
    [[nodiscard]] ObserverToken observe(const std::string& key, KeyObserver observer);
    /// Observes every change of the domain until the token goes.
    [[nodiscard]] ObserverToken observeAll(DomainObserver observer);

  protected:
    /// Implementations call this after a write changed `key`, outside their own locks, so an
    /// observer may read or write the domain again.
    void announceChange(const std::string& key, const PlistValue& value);

  private:
    struct Observers;
    std::shared_ptr<Observers> observers_;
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
    /// Flushes every writable domain handed out so far; for quitting. Answers why some change is
    /// not in lasting storage (the first domain's reason); none when every change is.
    virtual std::optional<std::string> flush() { return std::nullopt; }
};

} // namespace Platform
