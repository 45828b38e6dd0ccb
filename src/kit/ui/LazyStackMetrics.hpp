#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kit {

// Where the cells of a lazy stack lie along its axis when only some of them
// were ever measured. A measured cell keeps its length; every other one is
// taken to be as long as the measured ones are on average (or the fallback
// before any is measured). Positions, the whole length and the cell at a
// position cost logarithmic time, however long the list.
class LazyStackMetrics {
  public:
    explicit LazyStackMetrics(std::size_t count = 0, double fallbackLength = 44, double spacing = 0);

    std::size_t count() const { return measured_.size(); }
    // Keeps the measurements of the cells that remain.
    void resize(std::size_t count);
    void setLayout(double fallbackLength, double spacing);
    void forgetMeasurements();
    void setMeasured(std::size_t index, double length);
    bool isMeasured(std::size_t index) const { return index < count() && measured_[index] >= 0; }
    // The length assumed for a cell not measured yet.
    double estimatedLength() const;
    double length(std::size_t index) const;
    // Where cell `index` begins; `start(count())` is the whole length plus one spacing.
    double start(std::size_t index) const;
    double totalLength() const;
    // The cell that covers `position` (or the gap after it): the last one that
    // begins at or before it. Positions before the first cell give 0, past the
    // last one the last. Needs at least one cell.
    std::size_t indexAt(double position) const;

  private:
    std::vector<double> measured_;   // below zero: not measured
    std::vector<double> lengthTree_; // Fenwick sums of measured lengths
    std::vector<double> countTree_;  // Fenwick counts of measured cells
    double measuredTotal_ = 0;
    std::size_t measuredCount_ = 0;
    double fallback_;
    double spacing_;

    void add(std::size_t index, double length, double count);
    // Measured length and number of measured cells among the first `end`.
    std::pair<double, double> measuredBefore(std::size_t end) const;
    void rebuildTrees();
};

} // namespace kit
