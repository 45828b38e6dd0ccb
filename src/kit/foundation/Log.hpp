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

    // While one is alive, lines go to it instead of standard error; captures nest. The tests' support library
    // defines it (support/doubles/LogCapture.hpp): the program never captures its own lines.
    class Capture;

  private:
    // What receives the lines in place of standard error; the newest one set receives them.
    class Receiver {
      public:
        virtual void receive(Line line) = 0;

      protected:
        ~Receiver() = default;
    };
    // Sends the lines to `receiver` from now on and returns the one it takes over from.
    static Receiver* divert(Receiver* receiver);
    // Hands the lines back to `previous` when `receiver` is still the one receiving them.
    static void restore(const Receiver* receiver, Receiver* previous);
    static Receiver* receiver_; // none: standard error

    std::string subsystem_;
    std::string category_;
};

} // namespace kit
