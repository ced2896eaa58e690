/*
 * Holds command-line option declarations and matches arguments against them. insert keeps each
 * option twice: owned in a map keyed by long name for look-ups, and as a raw pointer in
 * declaration order for short letters, required checks and usage. parse walks the arguments once,
 * sends "--" arguments to parseLong and "-x" groups to parseShort, and collects positional words
 * in rest_. It records every problem in errors_ instead of stopping, and error, error_full and
 * usage read that state afterwards.
 */
#include "tessel/cmdline.h"

namespace cmdline {

namespace {
// Option names in usage are padded to this width so descriptions line up, e.g. "  -p, --port" (12
// characters) gets 12 spaces.
constexpr size_t kUsageNameColumn = 24;
}

parser::parser() = default;
parser::~parser() = default;

void parser::add(const std::string& name, char shortName, const std::string& desc)
{
    insert(std::make_unique<option_without_value>(name, shortName, desc));
}

// A repeated long name or a short letter already taken throws, and nothing is stored.
void parser::insert(std::unique_ptr<option_base> option)
{
    const std::string& name = option->name();
    if (options_.count(name))
        throw cmdline_error("multiple definition: " + name);
    const char letter = option->short_name();
    if (letter && findShort(letter))
        throw cmdline_error(std::string("short option '") + letter + "' is ambiguous");
    ordered_.push_back(option.get());
    options_.emplace(name, std::move(option));
}

const parser::option_base& parser::find(const std::string& name) const
{
    const auto it = options_.find(name);
    if (it == options_.end())
        throw cmdline_error("there is no flag: --" + name);
    return *it->second;
}

// Throws for an undeclared name; use declared to test first.
bool parser::exist(const std::string& name) const
{
    return find(name).has_set();
}

bool parser::declared(const std::string& name) const
{
    return options_.count(name) != 0;
}

const std::type_info& parser::value_type(const std::string& name) const
{
    return find(name).value_type();
}

parser::option_base* parser::findShort(char letter)
{
    for (option_base* option : ordered_) {
        if (option->short_name() == letter)
            return option;
    }
    return nullptr;
}

bool parser::parse(int argc, const char* const argv[])
{
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return parse(args);
}

// Errors and positional words are reset on each call, while option values set by an earlier call
// remain; program_ is only taken from the first call.
bool parser::parse(const std::vector<std::string>& args)
{
    errors_.clear();
    rest_.clear();
    if (args.empty()) {
        errors_.emplace_back("argument number must be longer than 0");
        return false;
    }
    if (program_.empty())
        program_ = args[0];

    // Index 0 is the program name. A lone "-" is kept as a positional word, and a bare "--" is
    // looked up as an option with an empty name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.compare(0, 2, "--") == 0)
            parseLong(args, i);
        else if (arg.size() > 1 && arg[0] == '-')
            parseShort(args, i);
        else
            rest_.push_back(arg);
    }

    // Required options are checked after all arguments, so they may appear anywhere on the line.
    for (const option_base* option : ordered_) {
        if (option->must() && !option->has_set())
            errors_.push_back("need option: --" + option->name());
    }
    return errors_.empty();
}

void parser::setValue(option_base& option, const std::string& value)
{
    if (!option.set(value))
        errors_.push_back("option value is invalid: --" + option.name() + "=" + value);
}

// Handles "--port=80" by splitting at the first '=', and "--port 80" by consuming the next
// argument through i. A flag given "=value" is an error, and a value option at the end of the line
// reports a missing value.
void parser::parseLong(const std::vector<std::string>& args, size_t& i)
{
    const std::string body = args[i].substr(2);
    const size_t eq = body.find('=');
    const std::string name = body.substr(0, eq);
    const auto it = options_.find(name);
    if (it == options_.end()) {
        errors_.push_back("undefined option: --" + name);
        return;
    }
    option_base& option = *it->second;
    if (eq != std::string::npos) {
        if (option.has_value())
            setValue(option, body.substr(eq + 1));
        else
            errors_.push_back("option value is invalid: --" + body);
        return;
    }
    if (!option.has_value()) {
        option.set();
        return;
    }
    if (i + 1 >= args.size()) {
        errors_.push_back("option needs value: --" + name);
        return;
    }
    setValue(option, args[++i]);
}

// Letters are taken left to right: in "-vp80" the flag v is set and p takes "80", and in "-vp 80"
// p takes the next argument. After a value-taking letter, the rest of the argument is never read
// as letters.
void parser::parseShort(const std::vector<std::string>& args, size_t& i)
{
    const std::string& arg = args[i];
    for (size_t pos = 1; pos < arg.size(); ++pos) {
        const char letter = arg[pos];
        int matches = 0;
        option_base* option = nullptr;
        for (option_base* candidate : ordered_) {
            if (candidate->short_name() == letter) {
                ++matches;
                option = candidate;
            }
        }
        if (matches == 0) {
            errors_.push_back(std::string("undefined short option: -") + letter);
            continue;
        }
        if (matches > 1) {
            errors_.push_back(std::string("ambiguous short option: -") + letter);
            continue;
        }
        if (!option->has_value()) {
            option->set();
            continue;
        }
        // A letter that takes a value consumes the rest of this argument, or the next one.
        if (pos + 1 < arg.size()) {
            setValue(*option, arg.substr(pos + 1));
        } else if (i + 1 < args.size()) {
            setValue(*option, args[++i]);
        } else {
            errors_.push_back("option needs value: --" + option->name());
        }
        return;
    }
}

std::string parser::error() const
{
    return errors_.empty() ? std::string() : errors_.front();
}

std::string parser::error_full() const
{
    std::string text;
    for (const std::string& e : errors_)
        text += e + "\n";
    return text;
}

// Required value options appear in the header as "--name=type"; optional ones show their default
// in brackets after the description.
std::string parser::usage() const
{
    std::string text = "usage: " + program_ + " ";
    for (const option_base* option : ordered_) {
        if (option->must())
            text += "--" + option->name() + "=" + option->type_text() + " ";
    }
    text += "[options] ... " + footer_ + "\n";
    text += "options:\n";
    for (const option_base* option : ordered_) {
        std::string line = option->short_name() ? std::string("  -") + option->short_name() + ", "
                                                : std::string("      ");
        line += "--" + option->name();
        if (line.size() < kUsageNameColumn)
            line.append(kUsageNameColumn - line.size(), ' ');
        if (option->has_value())
            line += "(" + option->type_text() + ") ";
        line += option->description();
        if (option->has_value() && !option->must())
            line += " [=" + option->default_text() + "]";
        text += line + "\n";
    }
    return text;
}

}  // namespace cmdline
