/*
 * Maps key codes to notes through a lookup table and tracks the held keys in a set. That set
 * decides what a press or release means, so a release yields a note-off only if its press was
 * taken in.
 */
#include "tessavin/world/WorldMusicInput.hpp"

#include <algorithm>

namespace tessavin {

namespace {

// Key code → note, built once from the bindings (a function-local static is safe on concurrent first use).
const std::array<int, 128>& noteByKey()
{
    static const std::array<int, 128> table = [] {
        std::array<int, 128> notes{};
        notes.fill(-1);
        for (const auto& binding : WorldMusicInput::bindings) {
            // Each bound key code must stay below 128, the size of this table.
            notes[binding.keyCode] = binding.note;
        }
        return notes;
    }();
    return table;
}

} // namespace

int WorldMusicInput::noteForKey(std::uint16_t keyCode)
{
    return keyCode < noteByKey().size() ? noteByKey()[keyCode] : -1;
}

WorldMusicInput::Event WorldMusicInput::keyDown(std::uint16_t keyCode, bool isRepeat)
{
    const int note = noteForKey(keyCode);
    if (note < 0) {
        return Event::passThrough();
    }
    // A repeat is swallowed before the insert, so one arriving after clear() does not mark its key
    // as held again.
    if (isRepeat || !heldKeys_.insert(keyCode).second) {
        return Event::consumed();
    }
    return Event::noteOn(note);
}

WorldMusicInput::Event WorldMusicInput::keyUp(std::uint16_t keyCode)
{
    if (heldKeys_.erase(keyCode) == 0) {
        return Event::passThrough();
    }
    const int note = noteForKey(keyCode);
    return note < 0 ? Event::passThrough() : Event::noteOff(note);
}

std::vector<WorldMusicInput::Event> WorldMusicInput::clear()
{
    std::vector<int> notes;
    for (const std::uint16_t key : heldKeys_) {
        if (const int note = noteForKey(key); note >= 0) {
            notes.push_back(note);
        }
    }
    // The set is ordered by key code, not by note: holding A and Z yields 10, 0 before sorting.
    std::sort(notes.begin(), notes.end());
    heldKeys_.clear();
    std::vector<Event> events;
    for (const int note : notes) {
        events.push_back(Event::noteOff(note));
    }
    return events;
}

} // namespace tessavin
