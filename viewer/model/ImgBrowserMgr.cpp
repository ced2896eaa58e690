/*
 * Keeps the table of opened pictures and the viewer's settings, mirrored to the configuration
 * store when there is one. The constructor sets defaults, then load overwrites them from the
 * store; a setter that changes something calls save, which rewrites every setting and then calls
 * the store's save. The format list is stored as a JSON array of patterns encrypted through
 * crypt_, and shortcuts as decimal text. Unreadable text reads as off for flags, as the default
 * key for shortcuts and as the default list for formats. Record ids come from one counter for the
 * whole process.
 */
#include "model/ImgBrowserMgr.h"

#include <limits>
#include <memory>
#include <string>

#include <QCoreApplication>

#include <json/json.h>

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/crypt.h"
#include "tessel/json_read.h"

namespace img {

namespace {

const char* const kWheelIsZoomKey = "wheelIsZoom";
const char* const kLongImageKey = "isLongImage";
const char* const kAerialViewKey = "aerial_view";
const char* const kFittedViewKey = "fitted_view";
const char* const kFormatListKey = "format_list";
const std::string kFormatListCipherKey = "vorel.kq19991231";

// Ids are never reused, across managers too, so a removed picture's id stays dead.
int g_nextId = 0;

// Whole decimal text only: "12abc" is not a number.
bool parseDecimal(const char* text, long long* value)
{
    // Example: " 12 " trims to 12 and succeeds; "12abc" fails, and a null text is read as empty
    // and fails.
    bool ok = false;
    *value = QByteArray(text ? text : "").trimmed().toLongLong(&ok, 10);
    return ok;
}

// Flags read as 0 when the text is not a number.
bool parseFlag(const char* text)
{
    long long value = 0;
    return parseDecimal(text, &value) && value != 0;
}

// A stored key of 0 or text that is no key code would leave the action dead until it is
// reassigned, so it reads as the action's default.
int parseShortcut(const char* text, int defaultKey)
{
    long long value = 0;
    // Values above int range are refused so the cast cannot truncate; "0" or "-5" gives
    // defaultKey.
    if (!parseDecimal(text, &value) || value <= 0 || value > std::numeric_limits<int>::max()) {
        return defaultKey;
    }
    return static_cast<int>(value);
}

// Only non-empty string entries are patterns; a hand-edited file may hold anything else.
QStringList patternsFromJson(const std::string& text)
{
    bg::JsonReadRules rules;
    rules.failIfExtra = false;
    Json::Value root;
    // Malformed JSON or a root that is not an array gives an empty list, which loadFormatList
    // turns into the defaults.
    if (!bg::readJson(text, &root, nullptr, rules) || !root.isArray()) {
        return {};
    }
    QStringList patterns;
    for (const Json::Value& entry : root) {
        if (entry.isString() && !entry.asString().empty()) {
            patterns << QString::fromStdString(entry.asString());
        }
    }
    return patterns;
}

std::string patternsToJson(const QStringList& patterns)
{
    Json::Value root(Json::arrayValue);
    for (const QString& pattern : patterns) {
        root.append(Json::Value(pattern.toStdString()));
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    return Json::writeString(builder, root);
}

}  // namespace

ImgBrowserMgr* ImgBrowserMgr::instance()
{
    // A plain pointer: nothing of it runs at process exit.
    static ImgBrowserMgr* manager = nullptr;
    if (!manager) {
        // Without CD the manager has no store or crypt and keeps its defaults; the destroyed hook
        // lets a later call build a new one.
        manager = CD ? new ImgBrowserMgr(CD->config, CD->crypt, QCoreApplication::instance())
                     : new ImgBrowserMgr(nullptr, nullptr, QCoreApplication::instance());
        QObject::connect(manager, &QObject::destroyed, [] { manager = nullptr; });
    }
    return manager;
}

ImgBrowserMgr::ImgBrowserMgr(bg::Abstract_Config* config, bg::Abstract_Crypt* crypt,
                             QObject* parent)
    : QObject(parent), config_(config), crypt_(crypt)
{
    // Defaults come first, so a missing store leaves them in place and load falls back to them key
    // by key.
    for (int i = 0; i < kShortcutCount; ++i) {
        shortcuts_[i] = shortcutSpec(i).defaultKey;
    }
    formats_ = defaultFormatList();
    load();
}

ImgBrowserMgr::~ImgBrowserMgr() = default;

QStringList ImgBrowserMgr::defaultFormatList()
{
    return {"*.PNG", "*.SVG", "*.BMP", "*.JPG", "*.TIFF", "*.JFIF", "*.ICO", "*.WEBP"};
}

void ImgBrowserMgr::addImages(const QStringList& paths)
{
    for (const QString& path : paths) {
        auto record = std::make_unique<ImageRecord>(path);
        // Example: with the counter at 5, adding two paths gives ids 5 and 6 and leaves it at 7; a
        // repeated path gets its own id.
        record->id_ = g_nextId++;
        const int id = record->id_;
        records_.emplace(id, std::move(record));
    }
}

void ImgBrowserMgr::removeImage(int id)
{
    // The unique_ptr destroys the record, so pointers from record() for this id must not be used
    // afterwards.
    records_.erase(id);
}

ImageRecord* ImgBrowserMgr::record(int id) const
{
    const auto found = records_.find(id);
    return found == records_.end() ? nullptr : found->second.get();
}

int ImgBrowserMgr::shortcut(int index) const
{
    return isShortcutIndex(index) ? shortcuts_[index] : 0;
}

int ImgBrowserMgr::clashingShortcut(int index, int key) const
{
    if (!isShortcutIndex(index)) {
        return -1;
    }
    // Only shortcuts with the same modifier clash: save (Ctrl+S) and saveAs (Shift+S) both use
    // Key_S, yet they do not clash.
    const Qt::KeyboardModifier modifier = shortcutSpec(index).modifier;
    for (int other = 0; other < kShortcutCount; ++other) {
        if (other != index && shortcutSpec(other).modifier == modifier
            && shortcuts_[other] == key) {
            return other;
        }
    }
    return -1;
}

void ImgBrowserMgr::setShortcut(int index, int key)
{
    if (!isShortcutIndex(index)) {
        return;
    }
    // No clash check happens here; a 0 key is kept in memory, but save does not write it.
    shortcuts_[index] = key;
    save();
}

void ImgBrowserMgr::setAerialView(bool on)
{
    aerialView_ = on;
    save();
    // Notifies only when pictures are open, always with an empty scaling and show true.
    if (!records_.empty()) {
        emit sig_aerialView(QString(), true);
    }
}

void ImgBrowserMgr::setFittedView(bool fitted)
{
    if (fitted == fittedView_) {
        return;
    }
    fittedView_ = fitted;
    save();
}

void ImgBrowserMgr::setViewSettings(bool wheelIsZoom, bool longImage, const QStringList& formats)
{
    wheelIsZoom_ = wheelIsZoom;
    longImage_ = longImage;
    formats_ = formats;
    save();
}

void ImgBrowserMgr::load()
{
    if (!config_) {
        return;
    }
    // Missing keys read the given default text; text that is not a whole number reads as off.
    wheelIsZoom_ = parseFlag(config_->get(kWheelIsZoomKey, "1"));
    longImage_ = parseFlag(config_->get(kLongImageKey, "0"));
    aerialView_ = parseFlag(config_->getOrInit(kAerialViewKey, "1"));
    fittedView_ = parseFlag(config_->get(kFittedViewKey, "0"));
    loadFormatList();
    for (int i = 0; i < kShortcutCount; ++i) {
        const ShortcutSpec& spec = shortcutSpec(i);
        shortcuts_[i] = parseShortcut(config_->get(spec.settingsKey, ""), spec.defaultKey);
    }
}

void ImgBrowserMgr::loadFormatList()
{
    formats_.clear();
    // A missing entry, no crypt, a failed decrypt or an array with no usable pattern all end in
    // the default list.
    const char* stored = config_->get(kFormatListKey, nullptr);
    if (stored && crypt_) {
        bool ok = false;
        const std::string json = crypt_->aesDecrypt(stored, kFormatListCipherKey, &ok);
        if (ok) {
            formats_ = patternsFromJson(json);
        }
    }
    if (formats_.isEmpty()) {
        formats_ = defaultFormatList();
    }
}

void ImgBrowserMgr::save()
{
    if (!config_) {
        return;
    }
    // Every setting is rewritten, so any setter also stores the others' current values.
    config_->set(kWheelIsZoomKey, wheelIsZoom_ ? "1" : "0");
    config_->set(kLongImageKey, longImage_ ? "1" : "0");
    config_->set(kAerialViewKey, aerialView_ ? "1" : "0");
    config_->set(kFittedViewKey, fittedView_ ? "1" : "0");
    saveFormatList();
    for (int i = 0; i < kShortcutCount; ++i) {
        // A 0 entry leaves the stored key alone, so it is back after a restart.
        if (shortcuts_[i] != 0) {
            config_->set(shortcutSpec(i).settingsKey, std::to_string(shortcuts_[i]).c_str());
        }
    }
    config_->save();
}

void ImgBrowserMgr::saveFormatList()
{
    // Without crypt, or when encryption fails, the stored list stays as it was.
    if (!crypt_) {
        return;
    }
    bool ok = false;
    const std::string cipher =
        crypt_->aesEncrypt(patternsToJson(formats_), kFormatListCipherKey, &ok);
    if (ok) {
        config_->set(kFormatListKey, cipher.c_str());
    }
}

}  // namespace img
