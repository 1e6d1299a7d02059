#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// The engine's debug log. One line per message, to stderr by default; tests and bots
// may install a sink to capture lines.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void debug(std::string_view line) { write(LogLevel::Debug, line); }
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    static void setLevel(LogLevel level);
    static LogLevel level();
    static bool parseLevel(std::string_view text, LogLevel& out);
    // Replaces the sink; returns the previous one so a scope can restore it.
    static Sink setSink(Sink sink);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
    LogLevel previousLevel_;
};

} // namespace engine
