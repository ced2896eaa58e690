#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The registry store: hives of keys, each key holding string values. Keys use '\' separators
// and match case-insensitively (ASCII letters) while keeping the case they were created with;
// the value name "" is the key's default value.
//
// Each hive is one file below registryDirectory(). Writers lock the hive, read it, change it
// and atomically replace the file, so concurrent writers in any number of processes lose
// nothing and a writer killed at any moment leaves either the old or the new content. A store
// file that cannot be read or parsed reads as empty and is reported once on standard error.
//
// Key paths are bounded (512 levels, 16 KiB, and 16 MiB for all of a hive's key paths together)
// so that reading any file stays cheap: a file over the bounds counts as unreadable, and a
// change that would pass them is refused.
namespace platform::registry {

enum class Hive { CurrentUser, ClassesRoot, LocalMachine };

/// False when the key is over the bounds or the store could not be written.
bool createKey(Hive hive, const std::string& key);
bool keyExists(Hive hive, const std::string& key);
/// Creates the key (and its parents) when needed. False when the key is over the bounds or the
/// store could not be written.
bool setValue(Hive hive, const std::string& key, const std::string& name, const std::string& value);
std::optional<std::string> queryValue(Hive hive, const std::string& key, const std::string& name);
/// False when the value was not there or the store could not be written.
bool deleteValue(Hive hive, const std::string& key, const std::string& name);
/// Deletes the key and everything below it; "" empties the whole hive.
/// False when the key was not there or the store could not be written.
bool deleteTree(Hive hive, const std::string& key);
/// Names of the direct sub-keys, in case-insensitive order.
std::vector<std::string> subKeys(Hive hive, const std::string& key);
/// Names of the key's values ("" for the default value), in the order they were first set.
std::vector<std::string> valueNames(Hive hive, const std::string& key);

/// The hive's root name, e.g. "HKEY_CURRENT_USER".
std::string hiveName(Hive hive);

/// Splits "HKEY_CLASSES_ROOT\.png\x" (or the short forms HKCU, HKCR, HKLM; either slash) into
/// the hive and the key below it ("\.png\x" gives ".png\x"); nullopt for an unknown root.
std::optional<std::pair<Hive, std::string>> splitPath(const std::string& fullPath);

/// Folder holding the store: $PICTAVO_REGISTRY_DIR, else $XDG_CONFIG_HOME/pictavo-registry,
/// else ~/.config/pictavo-registry.
std::string registryDirectory();

/// Whether the hive's store file is absent or reads completely (used to verify the store).
bool storeReadable(Hive hive);

class HiveData;

/// Groups this thread's changes to the store: while a transaction lives, changes apply to an
/// in-memory copy (reads in this thread see them) and are recorded; commit() then replays them
/// on the current store under the lock, writing each hive once. A program that makes hundreds
/// of small changes thus pays for a few durable writes instead of hundreds, and other
/// processes see all of the changes or none. Destruction commits what is left. A transaction
/// started while another is active on the thread joins it.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// False when a hive could not be written; the changes of that hive are then lost.
    bool commit();

    /// Internal: the store functions route through the thread's active transaction.
    static Transaction* active();
    bool apply(Hive hive, const std::function<bool(HiveData&)>& change);
    const HiveData& view(Hive hive);

private:
    struct Pending;
    bool owner_;
    std::map<Hive, std::unique_ptr<Pending>> pending_;
};

}  // namespace platform::registry
