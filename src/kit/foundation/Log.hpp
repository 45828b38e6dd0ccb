#pragma once

#include <functional>
#include <memory>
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

    // While alive, lines go to this capture instead of standard error (test hook). Captures nest: the
    // newest one receives, and the previous one receives again once it is gone.
    class Capture {
      public:
        Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        ~Capture();
        std::vector<Line> lines() const;
        // The captured lines whose message contains the text.
        std::vector<Line> matching(std::string_view text) const;

      private:
        struct Store;
        std::unique_ptr<Store> store_;
        Capture* previous_;
        friend class Log;
    };

  private:
    std::string subsystem_;
    std::string category_;
};

} // namespace kit
