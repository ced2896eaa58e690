/*
 * Starts and stops the process-wide bridge with its config and log folder below TMPDIR, or /tmp
 * when TMPDIR is unset or empty. The other helpers reach the configuration and the data bus
 * through CD, so they work only between a successful startBridge and stopBridge. Reads from the
 * bus return marker values when the type does not match.
 */
#include "bridge_for_tests.h"

#include <cstdlib>
#include <sys/stat.h>

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/crypt.h"
#include "tessel/datas.h"
#include "tessel/utils.h"
#include "update/service_settings.h"

namespace update_test {

bool startBridge(char* argv0)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/update-bridge";
    // An already existing folder makes mkdir fail; the result is not checked, so later runs reuse
    // the folder.
    mkdir(dir.c_str(), 0700);
    bg::SetConfigLogDir(dir.c_str());
    char* argv[] = {argv0, nullptr};
    if (bg::InitBridge(1, argv) != 0 || !CD)
        return false;
    CD->app->setVersion(kOwnVersion);
    return true;
}

void stopBridge()
{
    bg::UninitBridge();
}

void setAdminConfig(const char* key, const char* value)
{
    CD->config->set(key, value);
}

void pointServiceAt(const std::string& url)
{
    CD->datas->set("host", bg::Value(url), true);
    setAdminConfig(updatecheck::kServiceHostKey, nullptr);
    setAdminConfig(updatecheck::kCaFileKey, nullptr);
}

std::string busText(const char* key)
{
    const bg::Value v = CD->datas->get(key, bg::Value());
    // "<not text>" and -12345 stand for a missing or wrongly typed value, so a compared
    // expectation fails visibly.
    return v.type == bg::TYPE_STR && v.text ? v.text : "<not text>";
}

int busInt(const char* key)
{
    const bg::Value v = CD->datas->get(key, bg::Value());
    return v.type == bg::TYPE_INT ? v.data.i : -12345;
}

std::string encryptForService(const std::string& plain)
{
    bool ok = false;
    return bg::Crypt().aesEncrypt(plain, kTestingKey, &ok);
}

}  // namespace update_test
