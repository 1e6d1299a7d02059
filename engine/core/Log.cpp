/*
 * Sends each log line either to an installed sink or to stderr, with one mutex guarding the level
 * and the sink. LogCapture is built on setSink: it installs a sink that stores lines and puts the
 * former one back when it ends.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// The log is process-wide, like stderr itself.
std::mutex logMutex;
LogLevel currentLevel = LogLevel::Info;
Log::Sink currentSink;

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
    }
}
} // namespace

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(logMutex);
    if (currentSink) {
        // A sink gets lines of every level, since the threshold below applies to stderr only. It
        // runs with the mutex held, so it must not log or call setLevel itself.
        currentSink(level, std::string(line));
        return;
    }
    if (level < currentLevel) return;
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
}

void Log::setLevel(LogLevel level) {
    std::lock_guard lock(logMutex);
    currentLevel = level;
}

LogLevel Log::level() {
    std::lock_guard lock(logMutex);
    return currentLevel;
}

// Matches exactly, case included; on failure `out` keeps its value.
bool Log::parseLevel(std::string_view text, LogLevel& out) {
    static const std::pair<const char*, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [name, level] : names)
        if (text == name) {
            out = level;
            return true;
        }
    return false;
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex);
    std::swap(sink, currentSink);
    return sink;
}

LogCapture::LogCapture() : previousLevel_(Log::level()) {
    // The sink holds `this`, so the capture must stay in place while installed, and nested
    // captures must end in reverse order.
    previous_ = Log::setSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::setSink(previous_); }

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a fragment found twice in one line adds one.
size_t LogCapture::count(std::string_view fragment) const {
    size_t n = 0;
    for (auto& line : lines_)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace engine
