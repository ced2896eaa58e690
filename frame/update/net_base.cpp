/*
 * Builds, signs, posts and unpacks requests to the web service. signJson adds the time, platform
 * and version fields and an MD5 signature over signingText. do_post then optionally wraps the body
 * in an AES envelope under keyForVersion's key and posts it through a TZNet set up by initTzNet.
 * It passes the answer to readAnswer, which checks errcode and hands the result member to
 * readPayload for decoding. errcode, errmsg and result are state that each do_post resets and that
 * fail or the readers set; the static json helpers read members without inserting them.
 */
#include "update/net_base.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

#include "netlo/tz_md5.h"
#include "netlo/tz_net.h"
#include "tessel/bridge.h"
#include "tessel/crypt.h"
#include "tessel/json_read.h"
#include "tessel/utils.h"
#include "update/service_settings.h"

namespace {

constexpr const char* kSigningSalt = "vorel.kq@19991231";
constexpr const char* kProductionKey = "vorel.kq_!@#$_19";
constexpr const char* kTestingKey = "vorel.kq_1999_12";
constexpr const char* kUnknownErrorText = "unknow error !";
constexpr int kPlatform = 1;
constexpr int kPlatformType = 1;

bool parseJson(const std::string& text, Json::Value& out)
{
    return bg::readJson(text, &out);
}

// The result handed to receivers: one line, written once.
std::string compactJson(const Json::Value& v)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

std::string styledJson(const Json::Value& v)
{
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, v);
}

// The start of a long answer, cut at a character boundary, and how long it was.
std::string printableAnswer(const std::string& answer)
{
    if (answer.size() <= NetBase::kPrintedAnswerBytes)
        return answer;
    std::size_t cut = NetBase::kPrintedAnswerBytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a lead byte. If byte
    // 1024 continues a three-byte character starting at 1023, the cut moves to 1023 and that
    // character is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(answer[cut]) & 0xC0) == 0x80)
        --cut;
    return answer.substr(0, cut) + "… (" + std::to_string(answer.size()) + " bytes)";
}

int64_t nowSeconds()
{
    // With a bridge utility, the time comes from its microsecond clock divided down to seconds;
    // otherwise it comes from the system clock.
    if (CD && CD->utils)
        return CD->utils->nowMicros() / 1000000;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string bridgeAppVersion()
{
    const char* v = (CD && CD->app) ? CD->app->version() : nullptr;
    return v ? v : "";
}

std::string bridgeAppName()
{
    const char* name = (CD && CD->app) ? CD->app->appName() : nullptr;
    return name ? name : "";
}

// Reading through a const reference never inserts the member.
const Json::Value& member(const Json::Value& object, const char* key)
{
    return object[key];
}

// jsoncpp's isInt() also takes a real without a fraction (1.0); only integer literals count.
bool isInteger(const Json::Value& v)
{
    return v.type() == Json::intValue || v.type() == Json::uintValue;
}

bool isInt32(const Json::Value& v)
{
    return isInteger(v) && v.isInt();
}

std::string integerText(const Json::Value& v)
{
    return v.type() == Json::uintValue ? std::to_string(v.asLargestUInt())
                                       : std::to_string(v.asLargestInt());
}

std::string doubleText(double d)
{
    std::ostringstream out;
    out << d;
    return out.str();
}

// Inside an array only texts and numbers are written; other elements leave their place empty.
std::string arrayElementText(const Json::Value& v)
{
    if (v.isString())
        return v.asString();
    if (isInteger(v))
        return integerText(v);
    if (v.type() == Json::realValue)
        return doubleText(v.asDouble());
    return std::string();
}

std::string signingValueText(const Json::Value& v)
{
    switch (v.type()) {
    case Json::stringValue:
        return v.asString();
    case Json::intValue:
    case Json::uintValue:
        return integerText(v);
    case Json::realValue:
        return doubleText(v.asDouble());
    case Json::booleanValue:
        return v.asBool() ? "1" : "0";
    case Json::arrayValue: {
        std::string text;
        // Array elements join with commas and nothing else, so [1,"a",null] gives "1,a,".
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            if (i > 0)
                text += ',';
            text += arrayElementText(v[i]);
        }
        return text;
    }
    // Null and nested objects sign as empty text, leaving just "name=&".
    default:
        return std::string();
    }
}

}  // namespace

RequestContext RequestContext::fromBridge()
{
    RequestContext context;
    context.host = updatecheck::serviceHost();
    context.caFile = updatecheck::extraCaFile();
    context.appName = bridgeAppName();
    context.appVersion = bridgeAppVersion();
    context.requestTime = nowSeconds();
    return context;
}

NetBase::NetBase(const RequestContext& context, QObject* parent)
    : QObject(parent),
      context_(context),
      connectTimeoutMs(TZ_Client::TZNet::kDefaultConnectTimeoutMs),
      totalTimeoutMs(TZ_Client::TZNet::kDefaultTotalTimeoutMs)
{
}

void NetBase::setTransferTimeouts(long connectMs, long totalMs)
{
    connectTimeoutMs = connectMs;
    totalTimeoutMs = totalMs;
}

void NetBase::initTzNet(TZ_Client::TZNet& net, const std::string& host)
{
    (void)host;  // https addresses keep both certificate checks; only trust can be added
    net.appendHeader("Content-Type", "application/json");
    net.setCaFile(context_.caFile);
    net.setCancelFlag(context_.cancel);
    net.setMaxAnswerSize(kMaxAnswerBytes);
    net.setConnectTimeout(connectTimeoutMs);
    net.setTimeout(totalTimeoutMs);
}

std::string NetBase::signingText(const Json::Value& object)
{
    std::vector<std::string> names = object.getMemberNames();
    // std::string compares its characters as unsigned bytes.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names)
        text += name + "=" + signingValueText(member(object, name.c_str())) + "&";
    // For example, {"b":true,"a":"x"} gives "a=x&b=1&", then a second "&" and the salt; the last
    // member's own "&" and the joining one both stay.
    return text + "&" + kSigningSalt;
}

std::string NetBase::keyForVersion(int version, const std::string& host)
{
    // Only kKeyVersion has a key. An answer naming any other version gets an empty key, which
    // readPayload treats as a parse error.
    if (version != kKeyVersion)
        return std::string();
    // The choice is a substring test on the address, so any host containing the production account
    // host gets the production key.
    return host.find(updatecheck::kProductionAccountHost) != std::string::npos ? kProductionKey
                                                                               : kTestingKey;
}

std::string NetBase::signJson(const std::string& json)
{
    Json::Value object;
    if (!parseJson(json, object) || !object.isObject()) {
        std::printf("---- json对象错误 ----\n");
        return std::string();
    }
    // These fields are set before signing so the signature covers them, and they replace any
    // values the caller put under the same names.
    object["req_time"] = Json::Int64(context_.requestTime);
    object["platform"] = kPlatform;
    object["platform_type"] = kPlatformType;
    object["app_version"] = context_.appVersion;

    const std::string text = signingText(object);
    const std::string sign = tz_crypt::MD5::md5Data(text);
    std::printf("content: %s, sign: %s\n", text.c_str(), sign.c_str());
    // sign is added after signingText ran, so it is not part of the text it signs.
    object["sign"] = sign;
    return styledJson(object);
}

bool NetBase::fail(int32_t code, const std::string& text)
{
    errcode = code;
    errmsg = text;
    return false;
}

bool NetBase::do_post(const std::string& path, const std::string& body, std::string& response,
                      const std::string& host, bool encrypt, const std::string& token)
{
    // Clearing first means a failure leaves response empty and carries no stale message from an
    // earlier request.
    response.clear();
    errmsg.clear();
    TZ_Client::TZNet net(host);
    initTzNet(net, host);
    if (!token.empty())
        net.appendHeader("Authorization", "Bearer " + token);

    std::string payload = body;
    if (encrypt) {
        bool ok = false;
        Json::Value envelope;
        // The body, signature and all, becomes the params text of an envelope that names
        // kKeyVersion; on failure nothing is posted.
        envelope["params"] = bg::Crypt().aesEncrypt(body, keyForVersion(kKeyVersion, host), &ok);
        envelope["version"] = kKeyVersion;
        if (!ok)
            return fail(kErrParse, "request encryption failed");
        payload = styledJson(envelope);
    }

    // errcode is reset only after encryption succeeds and before the transfer. readAnswer
    // therefore starts from 0, and an answer without errcode counts as success. result is emptied
    // so a failed transfer leaves no old payload.
    errcode = 0;
    result = Json::Value();
    std::string answer;
    const int status = net.post(path, payload, answer);
    // Status 0 means no HTTP answer arrived. Any other non-200 status is stored negated, so 404
    // becomes errcode -404.
    if (status == 0)
        return fail(kErrTransfer, net.errorText());
    if (status != 200)
        return fail(-status, net.errorText());

    std::printf(" ----- %s\n", printableAnswer(answer).c_str());
    return readAnswer(answer, host, response);
}

bool NetBase::readAnswer(const std::string& body, const std::string& host, std::string& response)
{
    Json::Value answer;
    if (!parseJson(body, answer) || !answer.isObject())
        return fail(kErrParse, kParseErrorText);

    // A code that is no 32-bit integer literal (1.0, "1", 2^40) is no answer this client
    // knows; reading it as success would hide the service's error.
    const Json::Value& code = member(answer, "errcode");
    // For example, 3 sets errcode 3, a missing errcode leaves the 0 that do_post set, and 1.0 or
    // "3" is a parse error.
    if (isInt32(code))
        errcode = code.asInt();
    else if (!code.isNull())
        return fail(kErrParse, kParseErrorText);
    if (errcode != 0) {
        // An empty text would read as success to callers that test the message.
        const std::string text = jsonString(answer, "errmsg");
        errmsg = text.empty() ? kUnknownErrorText : text;
        return false;
    }
    return readPayload(answer, host, response);
}

bool NetBase::readPayload(Json::Value& answer, const std::string& host, std::string& response)
{
    // Taken out of the answer, not copied: the payload is most of it.
    Json::Value payload;
    // answer is non-const here, so a missing result member is inserted as null and swapped out as
    // null.
    payload.swap(answer["result"]);
    if (payload.isNull())
        return true;
    // jsonInt gives -1 for a missing or non-integer encrypt flag, so only a positive integer means
    // the payload is encrypted.
    if (jsonInt(answer, "encrypt") <= 0) {
        response = compactJson(payload);
        result.swap(payload);
        return true;
    }

    const Json::Value& versionField = member(answer, "version");
    // A missing or non-integer version falls back to kKeyVersion.
    const int version = isInt32(versionField) ? versionField.asInt() : kKeyVersion;
    const std::string key = keyForVersion(version, host);
    // An encrypted payload must be a string; an object or number under result with encrypt set
    // fails as a parse error.
    if (key.empty() || !payload.isString())
        return fail(kErrParse, kParseErrorText);
    bool ok = false;
    std::string plain = bg::Crypt().aesDecrypt(payload.asString(), key, &ok);
    if (!ok)
        return fail(kErrParse, kParseErrorText);
    // Decrypted text that is not JSON, such as a bare word, is kept in result as a string value so
    // callers still see it.
    if (!parseJson(plain, result))
        result = Json::Value(plain);
    response = std::move(plain);
    return true;
}

int32_t NetBase::jsonInt(const Json::Value& v, const char* key)
{
    if (!v.isObject() || !isInt32(member(v, key)))
        return -1;
    return member(v, key).asInt();
}

int64_t NetBase::jsonInt64(const Json::Value& v, const char* key)
{
    // isInt64 turns away unsigned values above the int64 range, which asInt64 could not return.
    if (!v.isObject() || !isInteger(member(v, key)) || !member(v, key).isInt64())
        return -1;
    return member(v, key).asInt64();
}

std::string NetBase::jsonString(const Json::Value& v, const char* key)
{
    if (!v.isObject() || !member(v, key).isString())
        return std::string();
    return member(v, key).asString();
}

Json::Value NetBase::jsonValue(const Json::Value& v, const char* key)
{
    if (!v.isObject())
        return Json::Value();
    // get returns a copy and never inserts, so a missing key yields null.
    return v.get(key, Json::Value());
}
