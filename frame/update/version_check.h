#pragma once

#include <string>

#include <json/json.h>

#include "update/net_base.h"

/// Asks the maker's web service for the newest version of the application and keeps the
/// answer on the data bus under the keys in kAnswerFields.
class VersionCheck : public NetBase {
    Q_OBJECT

public:
    static constexpr const char* kPath = "/product/checkAppVersion";

    /// Answer field, data-bus key, and whether the field is an integer (else text).
    struct AnswerField {
        const char* answerKey;
        const char* busKey;
        bool isInteger;
    };
    static const AnswerField kAnswerFields[6];

    explicit VersionCheck(const RequestContext& context, QObject* parent = nullptr);

    /// Posts the signed, encrypted request to the context's service. True when the answer
    /// has no payload or a JSON object (then in `result`); any other payload, an unreadable
    /// one included, is a parse error. Reads nothing of the bridge: runs on any thread.
    bool request(std::string& response);
    /// request() and, on success, storeAnswer(result), on the thread that owns the bridge.
    bool check(std::string& response);

    /// The request object before signing: application name, hardware address, host name and
    /// machine code.
    Json::Value requestObject() const;
    /// Stores the fields of an answer's payload on the data bus; missing texts become empty,
    /// a missing integer -1. GUI thread only.
    static void storeAnswer(const Json::Value& payload);
};
