/*
 * Emulates a small registry on Linux by keeping each hive in its own file under a per-user
 * directory. Reads load and parse the whole file into HiveData. Writes go through modifyStore,
 * which takes an exclusive flock on a sibling lock file, reloads the store, applies a change and
 * atomically replaces the file. When a thread has an active Transaction, both paths go to an
 * in-memory copy per hive instead, and the recorded changes are replayed on the current store at
 * commit. Unreadable stores read as empty, are reported once, and are moved aside on the next
 * write.
 */
#include "platform/registry.h"

#include "../HiveData.h"
#include "platform/paths.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <set>

namespace platform::registry {

namespace {
constexpr const char* kDirName = "pictavo-registry";
constexpr const char* kStoreSuffix = ".hive";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kCorruptSuffix = ".unreadable";
constexpr mode_t kDirMode = 0700;
constexpr mode_t kFileMode = 0600;

// Maps each supported hive to its long and short root names. hiveName and splitPath search this
// table linearly, so a Hive not listed has no name and no parseable path.
struct Hives {
    Hive hive;
    const char* name;
    const char* shortName;
};
constexpr Hives kHives[] = {
    {Hive::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Hive::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Hive::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
};

std::string envOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string storePath(Hive hive)
{
    // The store file is named after the long hive name, e.g. HKEY_CURRENT_USER.hive inside
    // registryDirectory().
    return registryDirectory() + "/" + hiveName(hive) + kStoreSuffix;
}

// Reported once per file and process, so a broken store does not flood standard error.
void reportUnreadable(const std::string& path, const std::string& reason)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.insert(path).second)
        std::fprintf(stderr, "[registry] store file '%s' is unreadable (%s); it reads as empty\n",
                     path.c_str(), reason.c_str());
}

// Absent is kept apart from Unreadable so that a store never written reads as empty without a
// report. An open, read or parse failure is reported, and on the next write it makes modifyStore
// move the file aside.
enum class Load { Absent, Ok, Unreadable };

Load readWhole(const std::string& path, std::string& text, std::string& reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as Absent. Permission errors and similar failures are
        // Unreadable, with the errno text as the reason.
        if (errno == ENOENT)
            return Load::Absent;
        reason = std::strerror(errno);
        return Load::Unreadable;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Interrupted reads retry. Reading stops only at end of file, so the whole file is in text
        // before parsing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            close(fd);
            return Load::Unreadable;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return Load::Ok;
}

Load loadHive(Hive hive, HiveData& data)
{
    const std::string path = storePath(hive);
    std::string text;
    std::string reason;
    const Load result = readWhole(path, text, reason);
    if (result == Load::Absent)
        return result;
    if (result == Load::Ok) {
        // A parse failure is treated like a read error. data is then left untouched, and every
        // caller here passes a freshly constructed HiveData, so the hive reads as empty.
        if (auto parsed = HiveData::parse(text)) {
            data = std::move(*parsed);
            return Load::Ok;
        }
        reason = "not a complete store";
    }
    reportUnreadable(path, reason);
    return Load::Unreadable;
}

bool makeDirectories(const std::string& path)
{
    std::string partial;
    size_t start = 0;
    // Creates each prefix in turn: for "/home/u/.config/x" it tries "/home", then "/home/u", and
    // so on, accepting components that already exist. The empty prefix before a leading slash is
    // skipped. The final stat confirms the full path is a directory, because EEXIST is also
    // returned for a regular file.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        partial = path.substr(0, end);
        if (!partial.empty() && mkdir(partial.c_str(), kDirMode) != 0 && errno != EEXIST)
            return false;
        start = end + 1;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes beside the store and renames over it: readers and a killed writer only ever see a
// whole file. Called with the hive's lock held, so the temporary name needs no uniqueness.
bool replaceFile(const std::string& path, const std::string& text)
{
    const std::string temp = path + kTempSuffix;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return false;
    // fsync runs before rename so the data is on disk before the store name points at it. On any
    // failure the temporary file is removed and the old store stays in place.
    const bool written = writeAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = open(registryDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

// Holds an exclusive flock on the hive's lock file for its lifetime, serialising writers across
// processes. The lock is on a separate file because the store is replaced by rename, and a lock
// held on the old store inode would not cover the new one.
class HiveLock {
public:
    explicit HiveLock(const std::string& lockPath)
        : fd_(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode))
    {
        if (fd_ < 0)
            return;
        int result;
        do {
            // Blocks until the lock is free, retrying on EINTR. Any other failure leaves held()
            // false, and modifyStore then fails.
            result = flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            close(fd_);  // closing releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// Lock, read, change, replace. `change` returns false when there is nothing to do (and the
// operation fails); a change that leaves the data equal writes nothing and succeeds.
bool modifyStore(Hive hive, const std::function<bool(HiveData&)>& change)
{
    if (!makeDirectories(registryDirectory()))
        return false;
    const std::string path = storePath(hive);
    HiveLock lock(path + kLockSuffix);
    if (!lock.held())
        return false;
    HiveData data;
    const Load loaded = loadHive(hive, data);
    // Comparing serialised text before and after detects changes that alter nothing, such as
    // setting a value to what it already is; those write nothing.
    const std::string before = data.serialise();
    if (!change(data))
        return false;
    const std::string after = data.serialise();
    // An unreadable store is rewritten even when the change alters nothing, so a valid file takes
    // its place.
    if (after == before && loaded != Load::Unreadable)
        return true;
    if (loaded == Load::Unreadable)
        rename(path.c_str(), (path + kCorruptSuffix).c_str());  // keep it for inspection
    return replaceFile(path, after);
}

// Routes a write to the thread's active transaction when there is one, otherwise straight to the
// store on disk.
bool modify(Hive hive, const std::function<bool(HiveData&)>& change)
{
    if (Transaction* transaction = Transaction::active())
        return transaction->apply(hive, change);
    return modifyStore(hive, change);
}

HiveData snapshot(Hive hive)
{
    if (Transaction* transaction = Transaction::active())
        return transaction->view(hive);
    HiveData data;
    loadHive(hive, data);
    return data;
}

// Thread-local, so transactions on different threads never see each other. Only the outermost
// Transaction on a thread registers itself here.
thread_local Transaction* tActiveTransaction = nullptr;
}  // namespace

struct Transaction::Pending {
    HiveData data;
    std::vector<std::function<bool(HiveData&)>> changes;
};

// A Transaction created while another is active becomes a non-owner; its commit and destructor
// then do nothing, and the outer one collects every change.
Transaction::Transaction()
    : owner_(tActiveTransaction == nullptr)
{
    if (owner_)
        tActiveTransaction = this;
}

Transaction::~Transaction()
{
    if (owner_) {
        commit();
        tActiveTransaction = nullptr;
    }
}

Transaction* Transaction::active()
{
    return tActiveTransaction;
}

// view() first makes sure the hive is loaded into the pending copy. The change is applied at once,
// so later reads in the same transaction see it, and it is recorded for replay only if it
// succeeds.
bool Transaction::apply(Hive hive, const std::function<bool(HiveData&)>& change)
{
    view(hive);
    Pending& pending = *pending_[hive];
    if (!change(pending.data))
        return false;
    pending.changes.push_back(change);
    return true;
}

const HiveData& Transaction::view(Hive hive)
{
    auto& pending = pending_[hive];
    if (!pending) {
        pending = std::make_unique<Pending>();
        loadHive(hive, pending->data);
    }
    return pending->data;
}

bool Transaction::commit()
{
    if (!owner_)
        return true;
    bool ok = true;
    // pending_ is cleared and the pointer restored afterwards, so the transaction stays active
    // until it is destroyed, and later changes start a fresh copy loaded from the committed store.
    tActiveTransaction = nullptr;  // the replay below writes to the store itself
    for (const auto& entry : pending_) {
        const std::vector<std::function<bool(HiveData&)>>& changes = entry.second->changes;
        if (changes.empty())
            continue;
        // Replayed on what is stored now, so changes other processes made meanwhile stay.
        ok = modifyStore(entry.first, [&changes](HiveData& data) {
                 for (const auto& change : changes)
                     change(data);
                 return true;
             }) && ok;
    }
    pending_.clear();
    tActiveTransaction = this;
    return ok;
}

std::string hiveName(Hive hive)
{
    for (const auto& entry : kHives) {
        if (entry.hive == hive)
            return entry.name;
    }
    return "";
}

std::optional<std::pair<Hive, std::string>> splitPath(const std::string& fullPath)
{
    std::string path = fullPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    // Accepts either slash, skips leading separators and matches the root without regard to case.
    // For example, "/hkcu/Software/X" gives (CurrentUser, "Software\\X"). A root alone gives an
    // empty subpath; an unknown root or a path of only separators gives nullopt.
    const size_t start = path.find_first_not_of('\\');
    if (start == std::string::npos)
        return std::nullopt;
    const size_t end = path.find('\\', start);
    std::string root = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& c : root)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string rest = end == std::string::npos ? "" : path.substr(end + 1);
    for (const auto& entry : kHives) {
        if (root == entry.name || root == entry.shortName)
            return std::make_pair(entry.hive, rest);
    }
    return std::nullopt;
}

std::string registryDirectory()
{
    // An explicit directory from the environment overrides everything. Otherwise XDG_CONFIG_HOME
    // or ~/.config is used. The directory is created only by the first write.
    const std::string explicitDir = envOrEmpty("PICTAVO_REGISTRY_DIR");
    if (!explicitDir.empty())
        return explicitDir;
    std::string configHome = envOrEmpty("XDG_CONFIG_HOME");
    if (configHome.empty())
        configHome = homeDirectory() + "/.config";
    return configHome + "/" + kDirName;
}

// Absent counts as readable. Only an existing file that fails to open, read or parse gives false,
// and that failure is also reported on standard error the first time.
bool storeReadable(Hive hive)
{
    HiveData data;
    return loadHive(hive, data) != Load::Unreadable;
}

// Each write lambda captures its arguments by value, because a transaction stores it and replays
// it at commit, after the caller's strings may be gone.
bool createKey(Hive hive, const std::string& key)
{
    return modify(hive, [key](HiveData& data) { return data.createKey(key); });
}

// Reads go through snapshot, so inside a transaction they see its uncommitted changes. Outside
// one, each call re-reads and re-parses the whole file.
bool keyExists(Hive hive, const std::string& key)
{
    return snapshot(hive).hasKey(key);
}

bool setValue(Hive hive, const std::string& key, const std::string& name, const std::string& value)
{
    return modify(hive, [key, name, value](HiveData& data) { return data.setValue(key, name, value); });
}

std::optional<std::string> queryValue(Hive hive, const std::string& key, const std::string& name)
{
    return snapshot(hive).value(key, name);
}

bool deleteValue(Hive hive, const std::string& key, const std::string& name)
{
    return modify(hive, [key, name](HiveData& data) { return data.deleteValue(key, name); });
}

bool deleteTree(Hive hive, const std::string& key)
{
    return modify(hive, [key](HiveData& data) { return data.deleteTree(key); });
}

std::vector<std::string> subKeys(Hive hive, const std::string& key)
{
    return snapshot(hive).subKeys(key);
}

std::vector<std::string> valueNames(Hive hive, const std::string& key)
{
    return snapshot(hive).valueNames(key);
}

}  // namespace platform::registry
