#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::registry {

/// One hive of the registry store in memory, with its text form. Key paths are '\'-separated
/// (empty parts ignored, "" is the hive's root) and compared case-insensitively for ASCII
/// letters; every ancestor of a key exists.
class HiveData {
public:
    bool hasKey(const std::string& path) const;
    void createKey(const std::string& path);
    std::optional<std::string> value(const std::string& path, const std::string& name) const;
    void setValue(const std::string& path, const std::string& name, const std::string& value);
    bool deleteValue(const std::string& path, const std::string& name);
    bool deleteTree(const std::string& path);
    std::vector<std::string> subKeys(const std::string& path) const;
    std::vector<std::string> valueNames(const std::string& path) const;

    /// Text form: a header line, one "K <path>" line per key followed by its
    /// "V <name> <value>" lines, and a closing "END" line; every field is escaped so any byte
    /// survives.
    std::string serialise() const;
    /// nullopt when the text is not a complete store.
    static std::optional<HiveData> parse(const std::string& text);

private:
    struct Key {
        std::string path;  // as first created
        std::vector<std::pair<std::string, std::string>> values;
    };

    static std::string fold(const std::string& text);
    static std::string normalise(const std::string& path);
    const Key* find(const std::string& path) const;
    Key* findMutable(const std::string& path);
    Key& ensure(const std::string& normalisedPath);

    std::map<std::string, Key> keys_;  // by folded normalised path; the root is implicit
    Key root_;
};

}  // namespace platform::registry
