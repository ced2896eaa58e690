/*
 * Reads and writes update-check settings through the bridge's central object CD: text values from
 * its configuration store, and text or integer values from its data bus. Each reader returns its
 * default when CD or the store it needs is absent, so callers need no bridge check of their own.
 */
#include "update/service_settings.h"

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"

namespace updatecheck {

namespace {
// Room for any path or address a person would configure.
constexpr int kConfigTextCapacity = 4096;
}  // namespace

std::string adminConfigText(const char* key, const std::string& def)
{
    if (!CD || !CD->config)
        return def;
    // The copying form reads under the store's lock, so the text cannot change while copied.
    char text[kConfigTextCapacity] = {0};
    // A failed read and an empty value both give `def`, so an empty setting never overrides the
    // default.
    if (!CD->config->get(key, text, sizeof text) || text[0] == '\0')
        return def;
    return text;
}

bool saveAdminConfigText(const char* key, const char* value)
{
    if (!CD || !CD->config)
        return false;
    return CD->config->set(key, value) && CD->config->save();
}

std::string busText(const char* key)
{
    if (!CD || !CD->datas)
        return std::string();
    const bg::Value v = CD->datas->get(key, bg::Value(""));
    // A value stored under the key that is not text, or has no text, reads as empty.
    if (v.type != bg::TYPE_STR || !v.text)
        return std::string();
    return v.text;
}

int busInt(const char* key, int def)
{
    if (!CD || !CD->datas)
        return def;
    const bg::Value v = CD->datas->get(key, bg::Value(def));
    // A value that exists but is not an integer also gives `def`.
    return v.type == bg::TYPE_INT ? v.data.i : def;
}

std::string serviceHost()
{
    const std::string configured = adminConfigText(kServiceHostKey);
    return configured.empty() ? busText("host") : configured;
}

std::string extraCaFile()
{
    return adminConfigText(kCaFileKey);
}

std::string makerSite()
{
    return adminConfigText(kMakerSiteKey, kDefaultMakerSite);
}

}  // namespace updatecheck
