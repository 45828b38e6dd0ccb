/*
 * Turns messages into UTC-stamped lines and hands each to the current sink or, without one, to
 * standard error. write() drops what lies under an atomic threshold before building any text, then
 * delivers under one mutex, which also guards the sink pointer in divert() and restore().
 */
#include "kit/foundation/Log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kit {

namespace {

std::mutex logMutex;
std::atomic<LogLevel> threshold{LogLevel::info};

std::string timestamp()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(milliseconds));
    return buffer;
}

} // namespace

Log::Sink* Log::sink_ = nullptr;

std::string_view toString(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "notice";
    case LogLevel::error:
        return "error";
    case LogLevel::fault:
        return "fault";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "notice";
}

std::optional<LogLevel> parseLogLevel(std::string_view text)
{
    for (LogLevel level :
         {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault}) {
        // Matching goes through toString(), so both directions agree; it is exact, and "Info"
        // gives nothing.
        if (toString(level) == text) {
            return level;
        }
    }
    return std::nullopt;
}

Log::Log(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category))
{
}

void Log::setMinimumLevel(LogLevel level)
{
    threshold = level;
}

LogLevel Log::minimumLevel()
{
    return threshold;
}

void Log::write(LogLevel level, std::string_view message) const
{
    if (level < threshold.load()) {
        return;
    }
    Line line{level, subsystem_, category_, std::string(message), {}};
    line.text = timestamp() + " " + subsystem_ + ":" + category_ + " " + std::string(toString(level)) + ": " +
                line.message;
    // The line is built before locking, so lines from two threads can come out slightly against
    // their time order. The mutex is not recursive and stays held during receive(): a sink must
    // not write a log line or call divert() from there.
    std::lock_guard lock(logMutex);
    if (sink_ != nullptr) {
        sink_->receive(std::move(line));
        return;
    }
    std::string output = line.text + "\n";
    std::fwrite(output.data(), 1, output.size(), stderr);
    std::fflush(stderr);
}

Log::Sink* Log::divert(Sink* sink)
{
    std::lock_guard lock(logMutex);
    Sink* previous = sink_;
    sink_ = sink;
    return previous;
}

void Log::restore(const Sink* sink, Sink* previous)
{
    std::lock_guard lock(logMutex);
    // After divert(A) and divert(B), restore(B, A) brings A back. A call for a sink that is not
    // current changes nothing.
    if (sink_ == sink) {
        sink_ = previous;
    }
}

} // namespace kit
