#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "tessel/export.h"

namespace cmdline {

/// Raised for declaration errors and for reading an option with the wrong type.
class TESSEL_API cmdline_error : public std::exception {
public:
    explicit cmdline_error(std::string msg) : msg_(std::move(msg)) {}
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    std::string msg_;
};

namespace detail {

/// Text to value for one option type; false when the text is not a whole valid value.
template <class T>
bool fromText(const std::string& text, T& out);

template <>
inline bool fromText<std::string>(const std::string& text, std::string& out)
{
    out = text;
    return true;
}

template <>
inline bool fromText<bool>(const std::string& text, bool& out)
{
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

template <class Wide, class Convert>
bool convertWhole(const std::string& text, Wide& out, Convert convert)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = convert(text.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}

template <>
inline bool fromText<long long>(const std::string& text, long long& out)
{
    return convertWhole(text, out, [](const char* s, char** e) { return std::strtoll(s, e, 10); });
}

template <>
inline bool fromText<int>(const std::string& text, int& out)
{
    long long wide = 0;
    if (!fromText<long long>(text, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    out = static_cast<int>(wide);
    return true;
}

template <>
inline bool fromText<unsigned int>(const std::string& text, unsigned int& out)
{
    // strtoull would silently wrap a leading minus sign.
    if (text.find('-') != std::string::npos)
        return false;
    unsigned long long wide = 0;
    if (!convertWhole(text, wide, [](const char* s, char** e) { return std::strtoull(s, e, 10); })
        || wide > UINT32_MAX)
        return false;
    out = static_cast<unsigned int>(wide);
    return true;
}

template <>
inline bool fromText<double>(const std::string& text, double& out)
{
    return convertWhole(text, out, [](const char* s, char** e) { return std::strtod(s, e); });
}

template <>
inline bool fromText<float>(const std::string& text, float& out)
{
    return convertWhole(text, out, [](const char* s, char** e) { return std::strtof(s, e); });
}

template <class T>
std::string toText(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <>
inline std::string toText<bool>(const bool& value)
{
    return value ? "true" : "false";
}

template <class T> inline const char* typeName() { return "?"; }
template <> inline const char* typeName<std::string>() { return "string"; }
template <> inline const char* typeName<bool>() { return "bool"; }
template <> inline const char* typeName<int>() { return "int"; }
template <> inline const char* typeName<unsigned int>() { return "unsigned int"; }
template <> inline const char* typeName<long long>() { return "long long"; }
template <> inline const char* typeName<float>() { return "float"; }
template <> inline const char* typeName<double>() { return "double"; }

}  // namespace detail

/// A small typed command-line parser: long options "--name", "--name=value" or
/// "--name value", short options "-x" (several letters may follow one '-'; a letter that
/// takes a value takes the rest of the argument, or the next argument), and rest arguments.
/// Parse errors are collected and reported by error()/error_full(), never thrown.
class TESSEL_API parser {
public:
    class option_base {
    public:
        option_base(std::string name, char shortName, std::string desc, bool need)
            : name_(std::move(name)), short_(shortName), desc_(std::move(desc)), need_(need) {}
        virtual ~option_base() = default;

        virtual bool has_value() const = 0;
        /// Marks the option as given without a value; false when it needs one.
        virtual bool set() = 0;
        /// Marks the option as given with `value`; false when the value is invalid.
        virtual bool set(const std::string& value) = 0;
        virtual const std::type_info& value_type() const = 0;
        virtual std::string type_text() const = 0;
        virtual std::string default_text() const = 0;

        bool has_set() const { return given_; }
        const std::string& name() const { return name_; }
        char short_name() const { return short_; }
        const std::string& description() const { return desc_; }
        bool must() const { return need_; }

    protected:
        std::string name_;
        char short_;
        std::string desc_;
        bool need_;
        bool given_ = false;
    };

    /// A plain flag: given or not.
    class option_without_value : public option_base {
    public:
        option_without_value(std::string name, char shortName, std::string desc)
            : option_base(std::move(name), shortName, std::move(desc), false) {}
        bool has_value() const override { return false; }
        bool set() override { given_ = true; return true; }
        bool set(const std::string&) override { return false; }
        const std::type_info& value_type() const override { return typeid(void); }
        std::string type_text() const override { return ""; }
        std::string default_text() const override { return ""; }
    };

    template <class T>
    class option_with_value : public option_base {
    public:
        option_with_value(std::string name, char shortName, std::string desc, bool need, T def)
            : option_base(std::move(name), shortName, std::move(desc), need), def_(def), actual_(def) {}
        bool has_value() const override { return true; }
        bool set() override { return false; }
        bool set(const std::string& value) override
        {
            T parsed{};
            if (!detail::fromText<T>(value, parsed))
                return false;
            actual_ = parsed;
            given_ = true;
            return true;
        }
        const std::type_info& value_type() const override { return typeid(T); }
        std::string type_text() const override { return detail::typeName<T>(); }
        std::string default_text() const override { return detail::toText<T>(def_); }
        /// The parsed value, or the default when the option was not given.
        const T& get() const { return actual_; }

    private:
        T def_;
        T actual_;
    };

    parser();
    ~parser();
    parser(const parser&) = delete;
    parser& operator=(const parser&) = delete;

    /// Declares a flag without a value.
    void add(const std::string& name, char shortName = 0, const std::string& desc = "");

    /// Declares an option with a value of type T.
    template <class T>
    void add(const std::string& name, char shortName, const std::string& desc, bool need, T def)
    {
        insert(std::make_unique<option_with_value<T>>(name, shortName, desc, need, def));
    }

    /// The value of a declared option of type T (the default when not given).
    template <class T>
    const T& get(const std::string& name) const
    {
        const auto* typed = dynamic_cast<const option_with_value<T>*>(&find(name));
        if (!typed)
            throw cmdline_error("type mismatch flag '" + name + "'");
        return typed->get();
    }

    /// Whether the declared option `name` was given.
    bool exist(const std::string& name) const;
    /// Whether `name` was declared.
    bool declared(const std::string& name) const;
    bool empty() const { return options_.empty(); }
    /// The declared option's value type (typeid(void) for a flag).
    const std::type_info& value_type(const std::string& name) const;

    bool parse(int argc, const char* const argv[]);
    /// `args` includes the program name as its first element.
    bool parse(const std::vector<std::string>& args);

    const std::vector<std::string>& rest() const { return rest_; }
    void footer(const std::string& text) { footer_ = text; }
    void set_program_name(const std::string& name) { program_ = name; }

    /// The first parse error ("" when none).
    std::string error() const;
    /// Every parse error, one per line.
    std::string error_full() const;
    std::string usage() const;

private:
    void insert(std::unique_ptr<option_base> option);
    const option_base& find(const std::string& name) const;
    void parseLong(const std::vector<std::string>& args, size_t& i);
    void parseShort(const std::vector<std::string>& args, size_t& i);
    void setValue(option_base& option, const std::string& value);
    option_base* findShort(char letter);

    std::map<std::string, std::unique_ptr<option_base>> options_;
    std::vector<option_base*> ordered_;  // declaration order, for the usage text
    std::vector<std::string> rest_;
    std::vector<std::string> errors_;
    std::string program_;
    std::string footer_;
};

}  // namespace cmdline
