#pragma once
#include <cstdint>
#include <string>

namespace engine {

// What an SQLite write-ahead log ("<db>-wal") on disk holds, read before SQLite opens the
// database. SQLite's recovery keeps the frames up to the last commit of the unbroken
// checksum chain and silently ignores the rest; this tells whether the rest held whole
// committed transactions, which are then lost.
//
// A commit counts as lost when it lies behind the break and its own frame checks out
// (checked against the checksum its predecessor stored), or when such a commit follows it:
// a damaged frame in the middle of the log. A commit frame that was cut short at the end
// of the log, the trace of a transaction that never finished, is not counted; nor are
// frames left over from an earlier cycle of the log (other salts).
struct WriteAheadLogScan {
    // A log file with something in it.
    bool present = false;
    // The log header is intact; when it is not, SQLite ignores the whole log.
    bool headerValid = false;
    // Frames SQLite keeps, up to and including the last applied commit.
    uint32_t framesApplied = 0;
    uint32_t commitsApplied = 0;
    uint32_t commitsLost = 0;

    // The log held committed work that SQLite's recovery will drop.
    bool losesCommits() const { return commitsLost > 0 || (present && !headerValid); }
};

WriteAheadLogScan scanWriteAheadLog(const std::string& walPath);

} // namespace engine
