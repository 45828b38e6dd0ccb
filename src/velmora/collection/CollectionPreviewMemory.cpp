/*
 * Keeps a store bounded by count and cost. A list orders the keys by use and each map entry holds
 * an iterator into it, so a use or removal needs no search of the list; both containers and the
 * running cost must change together.
 */
#include "velmora/collection/CollectionPreviewMemory.hpp"

#include "velmora/collection/CollectionPreviewAsset.hpp"

namespace velmora {

std::shared_ptr<CollectionPreviewAsset> CollectionPreviewMemory::object(const std::string& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    // Moves the node to the end without invalidating the stored iterator.
    order_.splice(order_.end(), order_, found->second.use);
    return found->second.asset;
}

void CollectionPreviewMemory::setObject(const std::string& key, std::shared_ptr<CollectionPreviewAsset> asset,
                                        std::int64_t cost)
{
    // Takes the old cost out first: replacing a cost of 10 with 15 must add 5, not 15.
    remove(key);
    order_.push_back(key);
    entries_[key] = Entry{std::move(asset), cost, std::prev(order_.end())};
    totalCost_ += cost;
    evict();
}

void CollectionPreviewMemory::remove(const std::string& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return;
    }
    totalCost_ -= found->second.cost;
    // When `evict` calls, `key` refers to this very node, so it must not be read after this line.
    order_.erase(found->second.use);
    entries_.erase(found);
}

void CollectionPreviewMemory::removeAll()
{
    entries_.clear();
    order_.clear();
    totalCost_ = 0;
}

void CollectionPreviewMemory::evict()
{
    while (!order_.empty() && (entries_.size() > countLimit_ || totalCost_ > costLimit_)) {
        remove(order_.front());
    }
}

} // namespace velmora
