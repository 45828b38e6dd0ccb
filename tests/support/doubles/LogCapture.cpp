/*
 * Installs itself as the log's sink on construction and hands the earlier sink back on
 * destruction; matching() searches the copy that lines() returns, so the mutex is not held while
 * it scans.
 */
#include "support/doubles/LogCapture.hpp"

namespace kit {

LogCapture::LogCapture() : previous_(Log::divert(this))
{
}

LogCapture::~LogCapture()
{
    Log::restore(this, previous_);
}

void LogCapture::receive(Log::Line line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<Log::Line> LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<Log::Line> LogCapture::matching(std::string_view text) const
{
    std::vector<Log::Line> found;
    for (auto& line : lines()) {
        if (line.message.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace kit
