#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::registry {

/// One hive of the registry store in memory, with its text form. Key paths are '\'-separated
/// (empty parts ignored, "" is the hive's root) and compared case-insensitively for ASCII
/// letters; every ancestor of a key exists.
class HiveData {
public:
    // Every read parses the whole file again, so whatever a file holds must stay cheap to parse:
    // a key path deeper or longer than these, or keys whose paths together pass the total, make
    // a file damaged, and a change that would need one is refused.
    static constexpr size_t kMaxDepth = 512;
    static constexpr size_t kMaxPathLength = 16 * 1024;
    // Sum of the lengths of all key paths; each key holds its path twice (as created and folded).
    static constexpr size_t kMaxTotalPathLength = 16 * 1024 * 1024;

    bool hasKey(const std::string& path) const;
    /// False when the path is over the limits.
    bool createKey(const std::string& path);
    std::optional<std::string> value(const std::string& path, const std::string& name) const;
    /// False when the key path is over the limits.
    bool setValue(const std::string& path, const std::string& name, const std::string& value);
    bool deleteValue(const std::string& path, const std::string& name);
    bool deleteTree(const std::string& path);
    std::vector<std::string> subKeys(const std::string& path) const;
    std::vector<std::string> valueNames(const std::string& path) const;

    /// Text form: a header line, one "K <path>" line per key followed by its
    /// "V <name> <value>" lines, and a closing "END" line; every field is escaped so any byte
    /// survives.
    std::string serialise() const;
    /// nullopt when the text is not a complete store or breaks the limits. A value name given
    /// twice in a key, or a key given twice, ends as two changes one after the other would
    /// have left it: one value, in the first one's place, holding the last one's data.
    static std::optional<HiveData> parse(const std::string& text);

private:
    using Values = std::vector<std::pair<std::string, std::string>>;
    struct Key {
        std::string path;  // as first created
        Values values;
    };

    static std::string fold(const std::string& text);
    static std::string normalise(const std::string& path);
    static void keepLastOfEachName(Values& values);
    const Key* find(const std::string& path) const;
    Key* findMutable(const std::string& path);
    /// Lengths of the prefixes of a folded path that are no key yet, longest first.
    std::vector<size_t> missingPrefixes(const std::string& folded) const;
    /// The key with its missing ancestors created; nullptr when that would break the limits.
    Key* ensure(const std::string& normalisedPath);

    // By folded normalised path; the root is implicit.
    std::map<std::string, Key, std::less<>> keys_;
    Key root_;
    size_t totalPathLength_ = 0;  // of the keys in keys_
};

}  // namespace platform::registry
