#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class LogLevel { debug, info, notice, error, fault };

std::string_view toString(LogLevel level);
std::optional<LogLevel> parseLogLevel(std::string_view text);

// A logger for one subsystem and category, the names a reader filters by. Lines go to standard error,
// one per message: "<UTC time> <subsystem>:<category> <level>: <message>". Safe from any thread.
class Log {
  public:
    struct Line {
        LogLevel level;
        std::string subsystem;
        std::string category;
        std::string message;
        std::string text; // the whole line as written, without the line feed
    };

    Log(std::string subsystem, std::string category);

    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void notice(std::string_view message) const { write(LogLevel::notice, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void fault(std::string_view message) const { write(LogLevel::fault, message); }
    void write(LogLevel level, std::string_view message) const;

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    // Lines below this level are dropped (default: info, so debug lines are off).
    static void setMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();

    // What receives the lines in place of standard error (a file, a console, a window that shows them).
    // One sink receives at a time: the newest one set.
    class Sink {
      public:
        // Called under the log's lock, from the thread that wrote the line.
        virtual void receive(Line line) = 0;

      protected:
        ~Sink() = default;
    };
    // Sends the lines to `sink` from now on and returns the one it takes over from (none: standard error).
    static Sink* divert(Sink* sink);
    // Hands the lines back to `previous` when `sink` is still the one receiving them, so sinks set and
    // taken back in nested order restore each other.
    static void restore(const Sink* sink, Sink* previous);

  private:
    static Sink* sink_; // none: standard error

    std::string subsystem_;
    std::string category_;
};

} // namespace kit
