#include "support/doubles/LogCapture.hpp"

namespace kit {

Log::Capture::Capture() : previous_(Log::divert(this))
{
}

Log::Capture::~Capture()
{
    Log::restore(this, previous_);
}

void Log::Capture::receive(Line line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<Log::Line> Log::Capture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<Log::Line> Log::Capture::matching(std::string_view text) const
{
    std::vector<Line> found;
    for (auto& line : lines()) {
        if (line.message.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace kit
