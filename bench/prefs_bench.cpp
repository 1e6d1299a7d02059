// The preference store against the plainest SQLite loop that does the same work: 100,000
// int writes of distinct keys committed every 100 writes (one frame), then 100,000 reads.
#include "engine/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kOperations = 100000;
constexpr int kWritesPerFrame = 100;

struct PhaseSeconds {
    double write = 0;
    double read = 0;
};

// Owns a temporary directory for one benchmark and removes it with all its content at the end.
// Databases in it must be closed before then.
class ScratchFile {
public:
    ScratchFile() {
        char pattern[] = "/tmp/haulroad-prefs-bench-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
        path_ = (dir_ / "prefs.sqlite").string();
    }
    ~ScratchFile() { fs::remove_all(dir_); }
    const std::string& fresh() {
        // SQLite's log and shared-memory files go along with the database, so nothing of an
        // earlier run is picked up. The plain loop also needs an empty file, as its CREATE TABLE
        // expects no existing table.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
        return path_;
    }

private:
    fs::path dir_;
    std::string path_;
};

// Keys are built ahead of the runs so that making strings is not timed.
std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    keys.reserve(kOperations);
    for (int i = 0; i < kOperations; ++i) keys.push_back("k" + std::to_string(i));
    return keys;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opening the store happens before the clock starts and closing it after the last reading, so
// neither counts.
PhaseSeconds runStore(const std::string& path, const std::vector<std::string>& keys) {
    engine::PreferenceStore store(path);
    PhaseSeconds seconds;
    auto start = Clock::now();
    for (int i = 0; i < kOperations; ++i) {
        store.setInt(keys[i], i);
        if ((i + 1) % kWritesPerFrame == 0) store.commit();
    }
    // With 100,000 writes the last commit in the loop comes at i = 99,999; this one matters only
    // when the count is no multiple of kWritesPerFrame.
    store.commit();
    seconds.write = secondsSince(start);
    start = Clock::now();
    // 64 bits are needed: the values 0 to 99,999 add up to 4,999,950,000. Handing the sum to
    // DoNotOptimize keeps the reads from being dropped.
    int64_t sum = 0;
    for (int i = 0; i < kOperations; ++i) sum += store.getInt(keys[i]);
    seconds.read = secondsSince(start);
    benchmark::DoNotOptimize(sum);
    return seconds;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return statement;
}

// The reset makes the statement ready to run again; its bindings stay until they are replaced.
void stepOnce(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
}

PhaseSeconds runPlainSqlite(const std::string& path, const std::vector<std::string>& keys) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // In WAL mode with synchronous=NORMAL a commit appends to the log without waiting for a disk
    // sync. WITHOUT ROWID keeps the value in the key's own tree, so a read needs one search.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* begin = prepare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare(db, "COMMIT");
    sqlite3_stmt* upsert = prepare(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    sqlite3_stmt* select = prepare(db, "SELECT value FROM prefs WHERE key = ?1");

    PhaseSeconds seconds;
    auto start = Clock::now();
    for (int i = 0; i < kOperations; ++i) {
        // Transactions open at i = 0, 100, 200 and close at 99, 199, 299. They pair up only while
        // kOperations is a multiple of kWritesPerFrame.
        if (i % kWritesPerFrame == 0) stepOnce(begin);
        // SQLITE_STATIC makes SQLite use the key's bytes without copying them, so keys must stay
        // unchanged while bound.
        sqlite3_bind_text(upsert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, i);
        stepOnce(upsert);
        if ((i + 1) % kWritesPerFrame == 0) stepOnce(commit);
    }
    seconds.write = secondsSince(start);
    start = Clock::now();
    int64_t sum = 0;
    for (int i = 0; i < kOperations; ++i) {
        sqlite3_bind_text(select, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_int(select, 0);
        sqlite3_reset(select);
    }
    seconds.read = secondsSince(start);
    benchmark::DoNotOptimize(sum);

    // Statements are finalized first, since sqlite3_close refuses to close a connection that still
    // has some.
    for (sqlite3_stmt* statement : {begin, commit, upsert, select}) sqlite3_finalize(statement);
    sqlite3_close(db);
    return seconds;
}

using Runner = PhaseSeconds (*)(const std::string&, const std::vector<std::string>&);

void reportPerOperation(benchmark::State& state, const PhaseSeconds& total, const char* prefix) {
    // Five iterations make 500,000 operations of each kind, so 0.25 s of writing reports as 500
    // ns.
    double operations = static_cast<double>(state.iterations()) * kOperations;
    state.counters[std::string(prefix) + "write_ns"] = total.write * 1e9 / operations;
    state.counters[std::string(prefix) + "read_ns"] = total.read * 1e9 / operations;
}

template <Runner run>
void BM_WritesThenReads(benchmark::State& state) {
    auto keys = makeKeys();
    ScratchFile file;
    PhaseSeconds total;
    for (auto _ : state) {
        PhaseSeconds seconds = run(file.fresh(), keys);
        total.write += seconds.write;
        total.read += seconds.read;
        // The runner's own two phases become the iteration's time, which takes effect through
        // UseManualTime at registration; clearing files, opening and closing stay out.
        state.SetIterationTime(seconds.write + seconds.read);
    }
    reportPerOperation(state, total, "");
    state.SetItemsProcessed(state.iterations() * 2 * kOperations);
}

// Ratios above 1 mean the store is slower than the plain loop.
void BM_StoreOverPlainSqlite(benchmark::State& state) {
    auto keys = makeKeys();
    ScratchFile file;
    PhaseSeconds store, plain;
    for (auto _ : state) {
        // Both runs take turns within an iteration, so a slow spell of the machine is likelier to
        // touch both sides of the ratio.
        PhaseSeconds s = runStore(file.fresh(), keys);
        PhaseSeconds p = runPlainSqlite(file.fresh(), keys);
        store.write += s.write;
        store.read += s.read;
        plain.write += p.write;
        plain.read += p.read;
        state.SetIterationTime(s.write + s.read + p.write + p.read);
    }
    reportPerOperation(state, store, "store_");
    reportPerOperation(state, plain, "sqlite_");
    state.counters["write_ratio"] = store.write / plain.write;
    state.counters["read_ratio"] = store.read / plain.read;
    state.counters["total_ratio"] = (store.write + store.read) / (plain.write + plain.read);
}

} // namespace

BENCHMARK_TEMPLATE(BM_WritesThenReads, runStore)->Name("BM_PreferenceStore")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_TEMPLATE(BM_WritesThenReads, runPlainSqlite)->Name("BM_PlainSqlite")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreOverPlainSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
