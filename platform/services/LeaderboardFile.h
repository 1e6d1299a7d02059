#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

// The offline game-services platform's own SQLite file: the best score of each player on each
// leaderboard, and the achievements unlocked. Each post is one statement, committed before it
// returns, so killing the game mid-post leaves the file whole with the best score before or
// after that post. A damaged file is moved aside (".damaged") with a log line and a new one
// started. An empty path keeps everything in memory.
class LeaderboardFile {
public:
    struct Row {
        int rank = 0;
        std::string player;
        int64_t score = 0;
    };

    explicit LeaderboardFile(const std::string& path);
    ~LeaderboardFile();
    LeaderboardFile(const LeaderboardFile&) = delete;
    LeaderboardFile& operator=(const LeaderboardFile&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    // Keeps `score` when it beats the player's best on `board`; false if it could not be stored.
    bool post(const std::string& board, const std::string& player, int64_t score);
    // The best `count` players, highest first (ties: who got there first).
    std::vector<Row> top(const std::string& board, int count);
    std::optional<Row> rowOf(const std::string& board, const std::string& player);

    bool unlock(const std::string& achievement);
    bool isUnlocked(const std::string& achievement);

private:
    bool open(const std::string& path);
    bool execute(const char* sql);
    void close();

    std::string path_;
    sqlite3* db_ = nullptr;
};

} // namespace platform
