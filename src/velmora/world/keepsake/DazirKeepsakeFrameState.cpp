/*
 * Keeps the list of keepsakes and their models up to date between frames and answers questions
 * about where they are. update rebuilds the entries when the scene changes, advance first collects
 * finished model loads and then steps the arrival, and the queries read the entries or the last
 * recorded draws. Changes made in update, setToday and advance raise revision_, so a caller can
 * compare it to learn that something may look different. pick only knows keepsakes that were
 * recorded as draws, while anchor and lookTarget work from the entries.
 */
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState+Shared.hpp"

#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"

#include <algorithm>
#include <unordered_map>

namespace velmora {

namespace {

using tessavin::KeepsakeSceneItem;
using Kind = KeepsakeSceneItem::Phase::Kind;

std::optional<std::filesystem::path> urlOf(const KeepsakeSceneItem& item)
{
    if (item.phase.kind == Kind::drifting) {
        return std::nullopt;
    }
    return item.phase.modelURL;
}

using DazirMatrix::column;

} // namespace

// The callback is built once so that advance can hand it over every frame. It holds this object's
// address, so the object has to stay where it was constructed.
DazirKeepsakeFrameState::DazirKeepsakeFrameState()
    : hasModel_([this](const kit::UUID& id) { return holdsModel(id); })
{
}

void DazirKeepsakeFrameState::sharePresented(std::shared_ptr<Presented> presented)
{
    if (!presented || presented == presented_) {
        return;
    }
    // Merging before adopting keeps what this renderer has already shown, and the others holding
    // the set see it as well.
    presented->insert(presented_->begin(), presented_->end());
    presented_ = std::move(presented);
}

void DazirKeepsakeFrameState::update(const tessavin::KeepsakeScene& scene, const DazirKeepsakeLayout* layout)
{
    // Slots are looked up only when the items differ, so the layout is not consulted on this path.
    if (scene.items == scene_.items) {
        return;
    }
    // These pointers lead into entries_, which must therefore stay unchanged until the loop below
    // has finished; the new list is built aside and moved in afterwards.
    std::unordered_map<kit::UUID, const Entry*> old;
    for (const Entry& entry : entries_) {
        old.emplace(entry.item.id, &entry); // the first of a repeated id counts
    }
    scene_ = scene;
    std::vector<Entry> made;
    made.reserve(scene.items.size());
    for (const KeepsakeSceneItem& item : scene.items) {
        Entry entry;
        entry.item = item;
        entry.url = urlOf(item);
        if (layout != nullptr) {
            if (const auto* slot = layout->slot(item.ordinal)) {
                entry.slot = *slot;
            }
        }
        entry.today = !todayKey_.empty() && todayKey_ == item.dayKey;
        // A model or a failure is carried over only while the path is the same. When an item gains
        // or changes its path, both start empty and the load is asked for again.
        if (const auto found = old.find(item.id); found != old.end() && found->second->url == entry.url) {
            entry.model = found->second->model;
            entry.failed = found->second->failed;
        }
        made.push_back(std::move(entry));
    }
    entries_ = std::move(made);
    // Uses the same test as settleModels, so that each load settled there takes exactly one off
    // this count.
    pending_ = static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [](const Entry& e) { return e.url && !e.model && !e.failed; }));
    const std::size_t n = entries_.size();
    // Grows with room to spare so that preparing a frame need not allocate: 5 items make 12
    // places, which last until there are 12 items. There is always at least one more place than
    // entries. Fresh arrays hold no draws, hence the zero count.
    if (instances_.size() <= n) {
        instances_.assign(2 * n + 2, DazirKeepsakeInstance{});
        drawModels_.assign(2 * n + 2, nullptr);
        drawItems_.assign(2 * n + 2, 0);
        drawCount_ = 0;
    }
    ++revision_;
}

void DazirKeepsakeFrameState::setToday(const std::string& key)
{
    if (key == todayKey_) {
        return;
    }
    todayKey_ = key;
    for (Entry& entry : entries_) {
        // An empty key marks no keepsake, even one whose own day key is empty.
        entry.today = !key.empty() && key == entry.item.dayKey;
    }
    ++revision_;
}

bool DazirKeepsakeFrameState::holdsModel(const kit::UUID& id) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.item.id == id && e.model != nullptr; });
}

void DazirKeepsakeFrameState::settleModels(DazirKeepsakeGPU& gpu)
{
    // Skips the walk over the entries on frames with nothing left to load.
    if (pending_ < 1) {
        return;
    }
    for (Entry& entry : entries_) {
        if (!entry.url || entry.model || entry.failed) {
            continue;
        }
        const DazirKeepsakeGPU::Load load = gpu.model(*entry.url);
        if (load.kind == DazirKeepsakeGPU::Load::Kind::ready) {
            entry.model = load.model;
        } else if (load.kind == DazirKeepsakeGPU::Load::Kind::failed) {
            entry.failed = true;
            failed_.insert(entry.item.id);
        } else {
            // Still loading: the entry stays pending and is asked about again on the next advance.
            continue;
        }
        --pending_;
        ++revision_;
    }
}

std::optional<kit::UUID> DazirKeepsakeFrameState::advance(double elapsed, bool reducedMotion,
                                                          DazirKeepsakeGPU& gpu)
{
    // Comes first so that the arrival already sees models that became ready, or failed, in this
    // frame.
    settleModels(gpu);
    const KeepsakeArrival::Stage before = arrival_.stage;
    Presented& presented = *presented_;
    const auto landed = arrival_.advance({elapsed, reducedMotion, inView_, scene_.items, &presented, &failed_,
                                          gpu.layout().slots().size(), &hasModel_});
    const float glow = arrival_.landed ? arrival_.glow(*arrival_.landed) : 0.0f;
    // A keepsake that has landed keeps raising the revision while its glow fades, since its look
    // changes without a change of stage.
    if (!(arrival_.stage == before) || landed || glow > 0) {
        ++revision_;
    }
    const auto kind = arrival_.stage.kind;
    if (kind == KeepsakeArrival::Stage::Kind::drifting || kind == KeepsakeArrival::Stage::Kind::flying) {
        // Something moves on every frame of these stages. The revision may rise more than once in
        // a call, so only a difference has meaning, not its size.
        ++revision_;
    }
    // The insertion succeeds only for the first renderer among those sharing the set; the others
    // land the same keepsake but report nothing.
    if (landed && presented.insert(*landed).second) {
        return landed;
    }
    return std::nullopt;
}

void DazirKeepsakeFrameState::setDraws(std::span<const DazirKeepsakeInstance> instances,
                                       std::span<const std::size_t> items)
{
    // The shortest of the three lengths counts, so surplus instances or items are ignored and the
    // arrays never grow here.
    drawCount_ = std::min({instances.size(), items.size(), instances_.size()});
    for (std::size_t i = 0; i < drawCount_; ++i) {
        instances_[i] = instances[i];
        drawItems_[i] = items[i];
        drawModels_[i] = items[i] < entries_.size() ? entries_[items[i]].model : nullptr;
    }
}

std::optional<KeepsakeSceneItem> DazirKeepsakeFrameState::pick(kit::Float3 point) const
{
    std::optional<std::size_t> best;
    float bestDistance = 0;
    for (std::size_t i = 0; i < drawCount_; ++i) {
        const kit::Float4x4& m = instances_[i].model;
        const kit::Float3 up = column(m, 1);
        // The model's origin is at its base, so half the up column leads to the middle. With an up
        // column 0.032 long the middle is 0.016 above the base and the pick radius is 0.024, a
        // little generous around the shape. Where spheres overlap the nearest middle wins.
        const kit::Float3 centre = column(m, 3) + up * 0.5f;
        const float radius = 0.75f * kit::length(up);
        const float distance = kit::length(centre - point);
        if (distance < radius && (!best || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    // The entries may have become fewer since the draws were recorded, so the index is checked
    // before use.
    if (!best || drawItems_[*best] >= entries_.size()) {
        return std::nullopt;
    }
    return entries_[drawItems_[*best]].item;
}

std::optional<kit::Float3> DazirKeepsakeFrameState::anchor(const kit::UUID& id) const
{
    const auto entry =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.item.id == id; });
    if (entry == entries_.end() || !entry->slot) {
        return std::nullopt;
    }
    // Uses the greatest height a keepsake can have, so the anchor clears any model and does not
    // move when one finishes loading.
    return entry->slot->normal * (entry->slot->base + tallest);
}

std::optional<DazirKeepsakeFrameState::LookTarget>
DazirKeepsakeFrameState::lookTarget(const kit::UUID& id, const DazirKeepsakeLayout& layout) const
{
    const auto entry =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.item.id == id; });
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    const kit::Float3 home = DazirGeometry::islands()[0].center;
    const Kind kind = entry->item.phase.kind;
    // The arriving case mirrors the one in place: until it is presented, or while it is the
    // current arrival, the keepsake is not yet looked for at its slot.
    const bool onItsWay = kind == Kind::drifting ||
                          (kind == Kind::arriving && (!presented_->contains(id) || arrival_.current == id));
    if (onItsWay) {
        // Aims near the landing, with the landing weighted twice against the first slot's
        // direction, so the view leans towards the slots. Without slots it is the landing itself.
        const kit::Float3 m = layout.slots().empty() ? layout.landing() : layout.slots().front().normal;
        return LookTarget{kit::normalize(layout.landing() * 2 + m) * 1.004f, layout.landing() - home, false};
    }
    if (!entry->slot) {
        return std::nullopt;
    }
    // Without a model the footprint is unknown, so the greatest height stands in and the target is
    // the middle of that.
    const float scale =
        entry->model ? std::min(entry->slot->reach / entry->model->footprint(), tallest) : tallest;
    return LookTarget{entry->slot->normal * (entry->slot->base + 0.5f * scale), entry->slot->normal - home,
                      true};
}

} // namespace velmora
