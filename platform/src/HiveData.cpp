/*
 * Holds one hive in memory. keys_ maps each folded, normalised path to its Key, which keeps the
 * path in the case it was created with and its values in first-set order; root_ stands for the
 * empty path outside the map. ensure() is the only place keys are added: it creates missing
 * ancestors and charges their lengths to totalPathLength_, so the limits hold for edits and
 * parsing alike. serialise() writes the root, then the keys in folded order, which puts each
 * parent before its children. parse() rebuilds the hive through ensure() and then merges repeated
 * value names.
 */
#include "HiveData.h"

#include <algorithm>
#include <unordered_map>

namespace platform::registry {

namespace {
constexpr const char* kHeader = "PICTAVO-REGISTRY 1";
constexpr const char* kTrailer = "END";
constexpr char kSeparator = '\\';
constexpr const char* kHexDigits = "0123456789ABCDEF";

// Plain bytes are printable ASCII other than space and '%', so an escaped field never holds a
// space or newline, the separators of the text form.
bool isPlain(unsigned char c)
{
    return c > ' ' && c < 0x7F && c != '%';
}

// For example, "a b%" becomes "a%20b%25".
std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPlain(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
    return out;
}

// Only upper-case digits are accepted, matching escape(), so "%2f" makes the field invalid.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A raw non-plain byte or a '%' without two hex digits after it makes the field invalid, and with
// it the whole file.
std::optional<std::string> unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (!isPlain(c))
                return std::nullopt;
            out += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Splits at every single space: "K " gives {"K", ""}, and two spaces in a row give an empty field.
// When no space is left, substr clamps the wrapped length to the end of the line.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        fields.push_back(line.substr(start, space - start));
        if (space == std::string::npos)
            return fields;
        start = space + 1;
    }
}

// Counts parts of a normalised, non-empty path: "a\b\c" has depth 3.
size_t depthOf(const std::string& normalisedPath)
{
    return static_cast<size_t>(std::count(normalisedPath.begin(), normalisedPath.end(), kSeparator)) + 1;
}
}  // namespace

// Only ASCII A-Z are lowered, so length and byte positions stay the same.
std::string HiveData::fold(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Drops empty parts: "\a\\b\" gives "a\b". The <= bound lets the part after the last separator be
// taken before start passes the end.
std::string HiveData::normalise(const std::string& path)
{
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(kSeparator, start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            if (!out.empty())
                out += kSeparator;
            out.append(path, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// The empty path always resolves to root_.
HiveData::Key* HiveData::findMutable(const std::string& path)
{
    const std::string normalised = normalise(path);
    if (normalised.empty())
        return &root_;
    const auto it = keys_.find(fold(normalised));
    return it == keys_.end() ? nullptr : &it->second;
}

const HiveData::Key* HiveData::find(const std::string& path) const
{
    return const_cast<HiveData*>(this)->findMutable(path);
}

// Walks back from the whole path one separator at a time and stops at the first prefix that is a
// key. Since every ancestor of a key exists, no shorter prefix can be missing. With only "a"
// present, "a\b\c" gives {5, 3}.
std::vector<size_t> HiveData::missingPrefixes(const std::string& folded) const
{
    std::vector<size_t> lengths;
    for (size_t end = folded.size();;) {
        if (keys_.find(std::string_view(folded).substr(0, end)) != keys_.end())
            return lengths;
        lengths.push_back(end);
        const size_t separator = folded.rfind(kSeparator, end - 1);
        if (separator == std::string::npos)
            return lengths;
        end = separator;
    }
}

HiveData::Key* HiveData::ensure(const std::string& normalisedPath)
{
    if (normalisedPath.empty())
        return &root_;
    // Only the full path is checked, because each prefix is shorter and shallower.
    if (normalisedPath.size() > kMaxPathLength || depthOf(normalisedPath) > kMaxDepth)
        return nullptr;
    const std::string folded = fold(normalisedPath);
    const std::vector<size_t> missing = missingPrefixes(folded);
    if (missing.empty())
        return &keys_.find(folded)->second;
    size_t missingLength = 0;
    for (const size_t length : missing)
        missingLength += length;
    // Written as a subtraction so the sum cannot overflow, since totalPathLength_ never passes the
    // limit.
    if (missingLength > kMaxTotalPathLength - totalPathLength_)
        return nullptr;
    totalPathLength_ += missingLength;
    // Folding keeps every byte in place, so a prefix of one is the same prefix of the other.
    Key* key = nullptr;
    // Shortest prefix first, so parents enter the map before children. Each key keeps its path in
    // the case given here, and the loop ends on the full key.
    for (auto length = missing.rbegin(); length != missing.rend(); ++length) {
        key = &keys_[folded.substr(0, *length)];
        key->path = normalisedPath.substr(0, *length);
    }
    return key;
}

bool HiveData::hasKey(const std::string& path) const
{
    return find(path) != nullptr;
}

bool HiveData::createKey(const std::string& path)
{
    return ensure(normalise(path)) != nullptr;
}

std::optional<std::string> HiveData::value(const std::string& path, const std::string& name) const
{
    const Key* key = find(path);
    if (!key)
        return std::nullopt;
    const std::string folded = fold(name);
    for (const auto& [valueName, data] : key->values) {
        if (fold(valueName) == folded)
            return data;
    }
    return std::nullopt;
}

bool HiveData::setValue(const std::string& path, const std::string& name, const std::string& value)
{
    Key* key = ensure(normalise(path));
    if (!key)
        return false;
    const std::string folded = fold(name);
    for (auto& [valueName, data] : key->values) {
        if (fold(valueName) == folded) {
            data = value;
            return true;
        }
    }
    // A new name goes to the end, giving valueNames() its first-set order. An existing name keeps
    // its place and its original case.
    key->values.emplace_back(name, value);
    return true;
}

bool HiveData::deleteValue(const std::string& path, const std::string& name)
{
    Key* key = findMutable(path);
    if (!key)
        return false;
    auto& values = key->values;
    const std::string folded = fold(name);
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const auto& entry) { return fold(entry.first) == folded; });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool HiveData::deleteTree(const std::string& path)
{
    // An empty path empties the hive, including the root's values.
    const std::string folded = fold(normalise(path));
    if (folded.empty()) {
        keys_.clear();
        root_.values.clear();
        totalPathLength_ = 0;
        return true;
    }
    if (keys_.erase(folded) == 0)
        return false;
    // Folded and normalised lengths are equal, so this takes back exactly what ensure() charged.
    totalPathLength_ -= folded.size();
    // Descendants form one run in sort order: all of them start with "key\".
    const std::string prefix = folded + kSeparator;
    auto first = keys_.lower_bound(prefix);
    auto last = first;
    while (last != keys_.end() && last->first.compare(0, prefix.size(), prefix) == 0) {
        totalPathLength_ -= last->first.size();
        ++last;
    }
    keys_.erase(first, last);
    return true;
}

std::vector<std::string> HiveData::subKeys(const std::string& path) const
{
    std::vector<std::string> names;
    const std::string folded = fold(normalise(path));
    if (!folded.empty() && keys_.find(folded) == keys_.end())
        return names;
    // For the root the prefix is "", so every key is scanned and only those without a further
    // separator count. Names keep their created case and come out in folded order.
    const std::string prefix = folded.empty() ? "" : folded + kSeparator;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        const std::string rest = it->second.path.substr(prefix.size());
        if (rest.find(kSeparator) == std::string::npos)
            names.push_back(rest);
    }
    return names;
}

std::vector<std::string> HiveData::valueNames(const std::string& path) const
{
    std::vector<std::string> names;
    if (const Key* key = find(path)) {
        for (const auto& entry : key->values)
            names.push_back(entry.first);
    }
    return names;
}

std::string HiveData::serialise() const
{
    std::string out = std::string(kHeader) + "\n";
    auto writeKey = [&out](const Key& key) {
        out += "K " + escape(key.path) + "\n";
        for (const auto& [name, data] : key.values)
            out += "V " + escape(name) + " " + escape(data) + "\n";
    };
    // The root is always written, so its line is "K " even without values, and parse() maps that
    // empty path back to the root.
    writeKey(root_);
    for (const auto& entry : keys_)
        writeKey(entry.second);
    out += std::string(kTrailer) + "\n";
    return out;
}

std::optional<HiveData> HiveData::parse(const std::string& text)
{
    HiveData hive;
    size_t start = 0;
    bool sawHeader = false;
    bool sawTrailer = false;
    Key* current = nullptr;
    // Empty text reads as no store, because the trailer is never seen. Any line after "END", a
    // last line without a newline, or a "V" line before the first "K" line also rejects the file.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt;  // every complete store ends with a newline
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (sawTrailer)
            return std::nullopt;
        if (!sawHeader) {
            if (line != kHeader)
                return std::nullopt;
            sawHeader = true;
            continue;
        }
        if (line == kTrailer) {
            sawTrailer = true;
            continue;
        }
        const std::vector<std::string> fields = splitFields(line);
        if (fields[0] == "K" && fields.size() == 2) {
            const auto path = unescape(fields[1]);
            if (!path)
                return std::nullopt;
            // ensure() applies the limits to file contents as well. A repeated "K" line returns
            // the existing key, so its values are appended to the earlier ones.
            current = hive.ensure(normalise(*path));
            if (!current)
                return std::nullopt;
        } else if (fields[0] == "V" && fields.size() == 3 && current) {
            const auto name = unescape(fields[1]);
            const auto data = unescape(fields[2]);
            if (!name || !data)
                return std::nullopt;
            current->values.emplace_back(*name, *data);
        } else {
            return std::nullopt;
        }
    }
    if (!sawTrailer)
        return std::nullopt;
    keepLastOfEachName(hive.root_.values);
    for (auto& entry : hive.keys_)
        keepLastOfEachName(entry.second.values);
    return hive;
}

// Only a hand edit or damage repeats a name; a key with thousands of values must not cost a
// scan per value, hence the index.
void HiveData::keepLastOfEachName(Values& values)
{
    if (values.size() < 2)
        return;
    std::unordered_map<std::string, size_t> placeByName;
    Values kept;
    kept.reserve(values.size());
    for (auto& entry : values) {
        // [("A","1"), ("b","2"), ("a","3")] becomes [("A","3"), ("b","2")]: the first spelling and
        // place are kept, with the last data.
        const auto [place, isNew] = placeByName.emplace(fold(entry.first), kept.size());
        if (isNew)
            kept.push_back(std::move(entry));
        else
            kept[place->second].second = std::move(entry.second);
    }
    values = std::move(kept);
}

}  // namespace platform::registry
