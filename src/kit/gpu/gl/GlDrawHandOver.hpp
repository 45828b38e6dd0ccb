#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace kit {

// A software rasteriser sets up and bins every triangle of a pass on the thread that submits it, and holds
// what it binned in memory until its rasteriser threads have shaded it. It starts shading only when handed
// the work (a flush, a fence, a change of target), so a pass of a few hundred thousand triangles is binned
// whole first: tens of megabytes the allocator then keeps for the next frame, and rasteriser threads idle
// while the binning runs.
//
// This hands the work over every `step` vertices drawn, and then waits until the hand-over `handedAhead`
// before it has been shaded: at most three steps' worth are binned at once, and the rasteriser threads
// always have a step queued behind the one they shade while the next is set up (with one ahead, they idled
// whenever a step's shading ended before the next one's set-up: about 5 % of the frames a second). A GPU
// needs none of it (step 0: nothing is handed over early).
class GlDrawHandOver {
  public:
    // A software rasteriser's step: about ten thousand triangles, a few megabytes binned.
    static constexpr std::uint64_t softwareStep = 30'000;
    // Hand-overs left unshaded while the next step is set up.
    static constexpr int handedAhead = 2;

    explicit GlDrawHandOver(std::uint64_t step) : step_(step) {}
    ~GlDrawHandOver();
    GlDrawHandOver(const GlDrawHandOver&) = delete;
    GlDrawHandOver& operator=(const GlDrawHandOver&) = delete;

    // Counts a draw of `vertices` (indices or vertices, times instances) just issued; hands over once the
    // draws since the last hand-over reach the step. Context thread only.
    void drew(std::uint64_t vertices);
    // The pass's end: the next pass starts counting afresh (its target is handed over with the pass).
    void endPass();
    // How many hand-overs have been made: a software rasteriser's large passes make some, a GPU's none.
    std::uint64_t handOvers() const { return handOvers_; }

  private:
    std::uint64_t step_;
    std::uint64_t since_ = 0;
    std::uint64_t handOvers_ = 0;
    // The hand-overs not yet waited for, oldest first.
    std::array<GLsync, handedAhead + 1> handed_{};
    int pending_ = 0;
};

} // namespace kit
