#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

/// Bundle identifiers of Dock item URLs, looked up once per path for the life of the badge
/// monitor, at most `maxEntries` of them: a cache that would grow past that starts over (a Dock
/// holds a few dozen items, so only paths that came and went are lost). Used only on the monitor's
/// queue.
class BundleIDCache {
  public:
    /// Opens the bundle at a standardized path; none when it cannot be opened or has no identifier.
    using Resolver = std::function<std::optional<std::string>(const std::string& path)>;
    explicit BundleIDCache(Resolver resolver) : resolver_(std::move(resolver)) {}
    static constexpr std::size_t maxEntries = 512;

    /// The identifier of the bundle at `url`; a remembered answer, even an absent one, is kept.
    std::optional<std::string> lookup(const std::string& url);
    std::size_t size() const { return ids_.size(); }

  private:
    Resolver resolver_;
    std::map<std::string, std::optional<std::string>> ids_;
};
