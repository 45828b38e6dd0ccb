#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmora {

class CollectionPreviewAsset;

// The previews kept in memory, by key, each with its cost. Above the count or the total cost limit the least
// recently used entries are dropped; a look-up counts as a use. Main thread only.
class CollectionPreviewMemory {
  public:
    static constexpr std::size_t defaultCountLimit = 64;
    static constexpr std::int64_t defaultCostLimit = 50'331'648;

    explicit CollectionPreviewMemory(std::size_t countLimit = defaultCountLimit,
                                     std::int64_t costLimit = defaultCostLimit)
        : countLimit_(countLimit), costLimit_(costLimit)
    {
    }

    std::shared_ptr<CollectionPreviewAsset> object(const std::string& key);
    // Stores (or replaces) the entry, then evicts down to the limits; the new entry goes last unless it
    // alone is over the cost limit.
    void setObject(const std::string& key, std::shared_ptr<CollectionPreviewAsset> asset, std::int64_t cost);
    void remove(const std::string& key);
    void removeAll();

    std::size_t count() const { return entries_.size(); }
    std::int64_t totalCost() const { return totalCost_; }
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }

  private:
    struct Entry {
        std::shared_ptr<CollectionPreviewAsset> asset;
        std::int64_t cost = 0;
        std::list<std::string>::iterator use;
    };
    void evict();

    std::size_t countLimit_;
    std::int64_t costLimit_;
    std::int64_t totalCost_ = 0;
    std::list<std::string> order_; // least recently used first
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace velmora
