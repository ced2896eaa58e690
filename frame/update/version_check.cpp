#include "update/version_check.h"

#include <memory>

#include <QHostInfo>
#include <QNetworkInterface>

#include "platform/machine.h"
#include "tessel/bridge.h"
#include "tessel/datas.h"
#include "tessel/utils.h"
#include "update/service_settings.h"

namespace {

// The processor part of the machine code is a constant of the request format.
constexpr const char* kMachineCodeCpuText = "BFEBFBFF000906EA";
constexpr const char* kNoHardwareAddress = "unknown";

std::string applicationName()
{
    const char* name = (CD && CD->app) ? CD->app->appName() : nullptr;
    return name ? name : "";
}

// The first interface with a real hardware address: loopback and virtual interfaces without
// one are passed over.
std::string firstHardwareAddress()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (!iface.isValid() || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        const QString address = iface.hardwareAddress();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address.toStdString();
    }
    return kNoHardwareAddress;
}

std::string machineCode()
{
    return platform::machineSerial() + "@_@" + kMachineCodeCpuText;
}

}  // namespace

const VersionCheck::AnswerField VersionCheck::kAnswerFields[6] = {
    {"current_version", "app_current_version", false},
    {"download_url", "app_download_url", false},
    {"update_brief", "app_update_brief", false},
    {"update_time", "app_update_time", false},
    {"force_update", "app_force_update", true},
    {"configs", "app_configs", false},
};

VersionCheck::VersionCheck(QObject* parent) : NetBase(parent) {}

Json::Value VersionCheck::requestObject()
{
    Json::Value request;
    request["app_name"] = applicationName();
    request["mac_addr"] = firstHardwareAddress();
    request["device_name"] = QHostInfo::localHostName().toStdString();
    request["machine_code"] = machineCode();
    return request;
}

bool VersionCheck::check(std::string& response)
{
    const std::string signedRequest = signJson(Json::writeString(Json::StreamWriterBuilder(),
                                                                 requestObject()));
    if (!do_post(kPath, signedRequest, response, updatecheck::serviceHost(), true, ""))
        return false;
    storeAnswer(response);
    return true;
}

void VersionCheck::storeAnswer(const std::string& response)
{
    if (!CD || !CD->datas)
        return;
    Json::Value answer;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // An empty or unreadable payload stores every field as missing, so an older answer never
    // outlives a newer one.
    if (!reader->parse(response.data(), response.data() + response.size(), &answer, &errors))
        answer = Json::Value();
    for (const AnswerField& field : kAnswerFields) {
        if (field.isInteger)
            CD->datas->set(field.busKey, bg::Value(jsonInt(answer, field.answerKey)), true);
        else
            CD->datas->set(field.busKey, bg::Value(jsonString(answer, field.answerKey)), true);
    }
}
