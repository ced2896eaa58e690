/*
 * Reads a title bar's JSON style into a TitleStyle. parseTitleStyle parses the text, then each
 * typed reader copies one key only when its value has the expected type. Absent or mistyped keys
 * therefore keep whatever the struct already held. A parse failure returns before any field is
 * written.
 */
#include "title/title_style.h"

#include <QColor>
#include <QObject>

#include <json/json.h>

#include <cstdio>

#include "tessel/json_read.h"

namespace vellum {
namespace {

bool isJsonInteger(const Json::Value& value)
{
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// A flag is a JSON boolean, or an integer that is true above 0.
void readBool(const Json::Value& object, const char* key, bool* out)
{
    // Reading through a const reference inserts nothing. A missing key gives null, which matches
    // neither branch and leaves *out as it was. For example, -3 reads false, 2 reads true, and
    // "true" changes nothing.
    const Json::Value& value = object[key];
    if (value.isBool())
        *out = value.asBool();
    else if (isJsonInteger(value))
        *out = value.type() == Json::uintValue ? value.asLargestUInt() > 0 : value.asLargestInt() > 0;
}

void readInt(const Json::Value& object, const char* key, int* out)
{
    const Json::Value& value = object[key];
    // Only integer literals that fit in 32 bits are taken; 1.0 or 2^40 leave *out unchanged.
    if (isJsonInteger(value) && value.isInt())
        *out = value.asInt();
}

void readSize(const Json::Value& object, const char* key, int* out)
{
    int size = *out;
    readInt(object, key, &size);
    // A negative size is dropped, so a height of -5 keeps the previous value (40 by default).
    if (size >= 0)
        *out = size;
}

void readString(const Json::Value& object, const char* key, QString* out)
{
    const Json::Value& value = object[key];
    if (value.isString())
        *out = QString::fromStdString(value.asString());
}

void readColor(const Json::Value& object, const char* key, QString* out)
{
    QString name;
    readString(object, key, &name);
    // A name Qt cannot read would paint black; keep the shared colour instead.
    if (QColor::isValidColor(name))
        *out = name;
}

QObject* pointerFromText(const std::string& text)
{
    void* pointer = nullptr;
    // sscanf reads a platform-formatted pointer; text it cannot read gives null.
    if (std::sscanf(text.c_str(), "%p", &pointer) != 1)
        return nullptr;
    return static_cast<QObject*>(pointer);
}

void readObjects(const Json::Value& object, const char* key, QList<QObject*>* out)
{
    const Json::Value& value = object[key];
    // A non-array value adds nothing. Non-string elements append null, so the list keeps one entry
    // per array element, and entries go after any already in the list.
    if (!value.isArray())
        return;
    for (const Json::Value& entry : value)
        out->append(entry.isString() ? pointerFromText(entry.asString()) : nullptr);
}

}  // namespace

bool parseTitleStyle(const QString& text, TitleStyle* style, std::string* error)
{
    const QByteArray utf8 = text.toUtf8();
    Json::Value root;
    bg::JsonReadRules rules;
    rules.failIfExtra = false;
    if (!bg::readJson(utf8.constData(), utf8.constData() + utf8.size(), &root, error, rules))
        return false;
    // Keys can only be read from an object; anything else would make jsoncpp throw.
    if (!root.isObject()) {
        *error = "the title style is not a JSON object";
        return false;
    }
    // Each key is read on its own, so a wrong type for one key does not stop the others.
    readString(root, "logo", &style->logo);
    readString(root, "titleText", &style->titleText);
    readBool(root, "showMin", &style->showMin);
    readBool(root, "showMax", &style->showMax);
    readBool(root, "showNew", &style->showNew);
    readBool(root, "showOpen", &style->showOpen);
    readBool(root, "showSave", &style->showSave);
    readBool(root, "showArchive", &style->showArchive);
    readBool(root, "showExport", &style->showExport);
    readBool(root, "showHeader", &style->showHeader);
    readBool(root, "showLogin", &style->showLogin);
    readBool(root, "showSetting", &style->showSetting);
    readBool(root, "showMenu", &style->showMenu);
    readBool(root, "showVersion", &style->showVersion);
    readBool(root, "customLogin", &style->customLogin);
    readBool(root, "showTitleBar", &style->showTitleBar);
    readSize(root, "titleHeight", &style->titleHeight);
    readColor(root, "titleColor", &style->titleColor);
    readInt(root, "titleTextSize", &style->titleTextSize);
    readInt(root, "titleOtherTextSize", &style->titleOtherTextSize);
    readObjects(root, "btns", &style->extraTitleObjects);
    readString(root, "menu", &style->menu);
    return true;
}

}  // namespace vellum
