#include "update/version_check.h"

#include <QSysInfo>

#include "platform/machine.h"
#include "tessel/bridge.h"
#include "tessel/datas.h"
#include "tessel/utils.h"
#include "update/service_settings.h"

namespace {

// The processor part of the machine code is a constant of the request format.
constexpr const char* kMachineCodeCpuText = "BFEBFBFF000906EA";
constexpr const char* kNoHardwareAddress = "unknown";

// The first interface with a real hardware address: loopback and virtual interfaces without
// one are passed over.
std::string firstHardwareAddress()
{
    const std::string address = platform::firstHardwareAddress();
    return address.empty() ? kNoHardwareAddress : address;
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

VersionCheck::VersionCheck(const RequestContext& context, QObject* parent) : NetBase(context, parent) {}

Json::Value VersionCheck::requestObject() const
{
    Json::Value request;
    request["app_name"] = context().appName;
    request["mac_addr"] = firstHardwareAddress();
    request["device_name"] = QSysInfo::machineHostName().toStdString();
    request["machine_code"] = machineCode();
    return request;
}

bool VersionCheck::request(std::string& response)
{
    const std::string signedRequest = signJson(Json::writeString(Json::StreamWriterBuilder(),
                                                                 requestObject()));
    if (!do_post(kPath, signedRequest, response, context().host, true, ""))
        return false;
    // The fields are read from an object; a payload of any other kind (an encrypted text
    // that is no JSON or nests too deep among them) says nothing about versions.
    if (!result.isNull() && !result.isObject())
        return fail(kErrParse, kParseErrorText);
    return true;
}

bool VersionCheck::check(std::string& response)
{
    if (!request(response))
        return false;
    storeAnswer(result);
    return true;
}

void VersionCheck::storeAnswer(const Json::Value& payload)
{
    bg::Abstract_Datas* bus = (CD != nullptr) ? CD->datas : nullptr;
    if (bus == nullptr)
        return;
    // A payload without fields stores every field as missing, so an older answer never
    // outlives a newer one.
    for (const AnswerField& field : kAnswerFields) {
        if (field.isInteger)
            bus->set(field.busKey, bg::Value(jsonInt(payload, field.answerKey)), true);
        else
            bus->set(field.busKey, bg::Value(jsonString(payload, field.answerKey)), true);
    }
}
