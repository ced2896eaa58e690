/*
 * Holds an application's descriptive texts (version, release time, organization, description) as
 * owned strings, reports the program's path values from the process-wide store, and keeps
 * key/value settings that may be stored encoded. Setters copy the caller's text, so the caller may
 * free its own afterwards. A getter's pointer stays valid until the next setter call on the same
 * field.
 */
#include "tessel/utils.h"

#include "process_values.h"

namespace bg {

namespace {

constexpr char kAuthor[] = "Pictavo bridge team";

std::string textOf(const char* text)
{
    // Null becomes an empty string, so every text getter returns a usable pointer and never null.
    return text != nullptr ? text : "";
}

}  // namespace

App::App() = default;

App::~App() = default;

const char* App::version()
{
    return versionText.c_str();
}

void App::setVersion(const char* text)
{
    versionText = textOf(text);
}

const char* App::releaseTime()
{
    return releaseTimeText.c_str();
}

void App::setReleaseTime(const char* text)
{
    releaseTimeText = textOf(text);
}

void App::setOrganization(const char* text)
{
    organizationText = textOf(text);
}

const char* App::organization()
{
    return organizationText.c_str();
}

const char* App::describe()
{
    return describeText.c_str();
}

void App::setDescribe(const char* text)
{
    describeText = textOf(text);
}

// Filled once by start-up and kept for the whole process, so the pointers stay valid.
const char* App::appDir()
{
    return processValues().appDir.c_str();
}

const char* App::appFilePath()
{
    return processValues().appFilePath.c_str();
}

const char* App::appName()
{
    return processValues().appName.c_str();
}

bool App::setValue(const char* key, const Value& v, bool scrambled)
{
    // With scrambled set, the value is encoded before it is stored, so it must be read back
    // through getValue with scrambled set as well.
    return values.set(key, scrambled ? values.encode(v) : v, true);
}

Value App::getValue(const char* key, const Value& def, bool scrambled)
{
    // A missing key returns def exactly as given; it is never passed through decode.
    if (!values.has(key))
        return def;
    const Value stored = values.get(key, def);
    return scrambled ? values.decode(stored) : stored;
}

void App::print(FILE* f)
{
    // A null stream writes nothing. Otherwise the stream gets each text field, then the stored
    // values, and is then flushed.
    if (f == nullptr)
        return;
    std::fputs("------------ [App] ------------\n", f);
    std::fprintf(f, ">> app_name      = %s\n", appName());
    std::fprintf(f, ">> app_dir       = %s\n", appDir());
    std::fprintf(f, ">> app_filepath  = %s\n", appFilePath());
    std::fprintf(f, ">> version       = %s\n", version());
    std::fprintf(f, ">> organization  = %s\n", organization());
    std::fprintf(f, ">> release_time  = %s\n", releaseTime());
    std::fprintf(f, ">> describe      = %s\n", describe());
    values.dump(f);
    std::fputs("-------------------------------\n\n", f);
    std::fflush(f);
}

const char* App::author()
{
    return kAuthor;
}

}  // namespace bg
