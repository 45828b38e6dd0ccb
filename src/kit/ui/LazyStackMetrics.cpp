/*
 * Finds where cells begin in a partly measured list from two Fenwick trees, one of measured
 * lengths and one of measured counts, filling the gaps with the measured average. Changes to
 * single cells go through `add`, which keeps both trees and the running totals in step, while
 * resizing or forgetting rebuilds them from `measured_`. A new measurement can shift the average,
 * and with it the start of cells that were not touched.
 */
#include "kit/ui/LazyStackMetrics.hpp"

#include <algorithm>

namespace kit {

LazyStackMetrics::LazyStackMetrics(std::size_t count, double fallbackLength, double spacing)
    : measured_(count, -1.0), lengthTree_(count + 1, 0.0), countTree_(count + 1, 0.0),
      fallback_(std::max(0.0, fallbackLength)), spacing_(spacing)
{
}

void LazyStackMetrics::resize(std::size_t count)
{
    if (count == measured_.size())
        return;
    measured_.resize(count, -1.0);
    rebuildTrees();
}

void LazyStackMetrics::setLayout(double fallbackLength, double spacing)
{
    fallback_ = std::max(0.0, fallbackLength);
    spacing_ = spacing;
}

void LazyStackMetrics::forgetMeasurements()
{
    std::fill(measured_.begin(), measured_.end(), -1.0);
    rebuildTrees();
}

void LazyStackMetrics::rebuildTrees()
{
    lengthTree_.assign(measured_.size() + 1, 0.0);
    countTree_.assign(measured_.size() + 1, 0.0);
    measuredTotal_ = 0;
    measuredCount_ = 0;
    for (std::size_t i = 0; i < measured_.size(); ++i)
        if (measured_[i] >= 0)
            add(i, measured_[i], 1);
}

void LazyStackMetrics::add(std::size_t index, double length, double count)
{
    measuredTotal_ += length;
    measuredCount_ = std::size_t(double(measuredCount_) + count);
    // The trees count from one, and `i & (~i + 1)` is the lowest set bit of `i`: in a list of 8,
    // cell 4 updates entries 5, 6 and 8.
    for (std::size_t i = index + 1; i < lengthTree_.size(); i += i & (~i + 1)) {
        lengthTree_[i] += length;
        countTree_[i] += count;
    }
}

std::pair<double, double> LazyStackMetrics::measuredBefore(std::size_t end) const
{
    double length = 0, count = 0;
    // Clears the lowest set bit each time, so the first 7 cells are summed from entries 7, 6 and
    // 4.
    for (std::size_t i = std::min(end, measured_.size()); i > 0; i -= i & (~i + 1)) {
        length += lengthTree_[i];
        count += countTree_[i];
    }
    return {length, count};
}

void LazyStackMetrics::setMeasured(std::size_t index, double length)
{
    if (index >= count())
        return;
    length = std::max(0.0, length);
    double& slot = measured_[index];
    if (slot == length)
        return;
    // A cell measured before gives back its old length and count first, or it would weigh twice in
    // the average.
    if (slot >= 0)
        add(index, -slot, -1);
    slot = length;
    add(index, length, 1);
}

double LazyStackMetrics::estimatedLength() const
{
    return measuredCount_ == 0 ? fallback_ : measuredTotal_ / double(measuredCount_);
}

double LazyStackMetrics::length(std::size_t index) const
{
    return isMeasured(index) ? measured_[index] : estimatedLength();
}

double LazyStackMetrics::start(std::size_t index) const
{
    index = std::min(index, count());
    const auto [length, measuredCount] = measuredBefore(index);
    // With cells 0 and 1 measured at 30 and 50 and a spacing of 10, cell 4 begins at 80 + 2 * 40 +
    // 4 * 10 = 200.
    return length + (double(index) - measuredCount) * estimatedLength() + double(index) * spacing_;
}

double LazyStackMetrics::totalLength() const
{
    return count() == 0 ? 0 : start(count()) - spacing_;
}

std::size_t LazyStackMetrics::indexAt(double position) const
{
    // The last cell that begins at or before the position: starts only grow.
    std::size_t low = 0, high = count();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (start(middle) <= position)
            low = middle;
        else
            high = middle;
    }
    return low;
}

} // namespace kit
