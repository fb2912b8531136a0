/*
 * Serves saved app orders from a mirror in memory and writes a bar's order only when the shown one
 * changes it. The mirror and the defaults are updated together in setVisibleOrder, with
 * OpenOrderRules doing the merging.
 */
#include "Settings/OpenAppsOrderStore.h"

#include "Settings/OpenOrderRules.h"

using Platform::PlistValue;

OpenAppsOrderStore::OpenAppsOrderStore(std::shared_ptr<Platform::Defaults> defaults)
    : defaults_(std::move(defaults)), byBar_(OpenOrderRules::decodeAll(defaults_->object(key))) {}

std::vector<std::string> OpenAppsOrderStore::order(const std::optional<BarKey>& bar) const {
    if (!bar) return {};
    auto it = byBar_.find(bar->text());
    return it == byBar_.end() ? std::vector<std::string>{} : it->second;
}

bool OpenAppsOrderStore::setVisibleOrder(const std::vector<std::string>& shownWithEmpty,
                                         const std::optional<BarKey>& bar) {
    // An app without an identifier has no place in a saved order: the next start would not read it.
    std::vector<std::string> shown;
    for (const auto& id : shownWithEmpty)
        if (!id.empty()) shown.push_back(id);
    if (!bar || shown.empty()) return false;
    const std::string keyText = bar->text();
    const std::vector<std::string> saved = order(bar);
    std::vector<std::string> merged = OpenOrderRules::merged(saved, shown);
    if (merged == saved) return false;

    // Built before the move on the next line, which leaves merged without its contents.
    PlistValue::Array texts(merged.begin(), merged.end());
    byBar_[keyText] = std::move(merged);
    // The dictionary is read again instead of rebuilt from the mirror, so entries that decodeAll
    // left out are not lost.
    const PlistValue stored = defaults_->object(key);
    PlistValue::Dictionary all = stored.asDictionary() ? *stored.asDictionary() : PlistValue::Dictionary{};
    all[keyText] = std::move(texts);
    defaults_->set(key, std::move(all));
    return true;
}
