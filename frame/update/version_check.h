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

    explicit VersionCheck(QObject* parent = nullptr);

    /// Posts the signed, encrypted request to the configured service; on success stores the
    /// answer's fields on the data bus and leaves the answer text in `response`.
    bool check(std::string& response);

    /// The request object before signing: application name, hardware address, host name and
    /// machine code.
    static Json::Value requestObject();
    /// Stores the fields of an answer text; missing texts become empty, a missing integer -1.
    static void storeAnswer(const std::string& response);
};
