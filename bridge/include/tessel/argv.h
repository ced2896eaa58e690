#pragma once

#include <memory>
#include <string>

#include "tessel/cmdline.h"
#include "tessel/export.h"
#include "tessel/value.h"

namespace bg {

/// A typed table of command-line options whose values are read back as bg::Value.
class TESSEL_API Abstract_Argv {
public:
    virtual ~Abstract_Argv();
    /// Declares an option whose type is the kind of `def` (int, uint, float, double, int64,
    /// string or bool). Raises cmdline::cmdline_error for a name declared twice.
    virtual void add(const char* name, char shortName, const char* desc, bool need, const Value& def) = 0;
    /// The parsed value (or the default) as a value of the declared kind; an error value
    /// when the option is unknown.
    virtual Value get(const char* name) = 0;
    /// False when nothing was declared yet or the command line has errors.
    virtual bool parse(int argc, char** argv) = 0;
    /// Whether the option was given; raises cmdline::cmdline_error for an undeclared name.
    virtual bool exist(const char* name) = 0;
    virtual std::string usage() = 0;
    virtual Abstract_Argv* create() = 0;
    virtual void destroy(Abstract_Argv** pp) = 0;
    /// The errors of the last parse, one per line ("" when none), to show beside usage().
    virtual std::string errors() const = 0;
};

/// The argument store of one component instance; created empty by the set-up routine.
class TESSEL_API Argv : public Abstract_Argv {
public:
    Argv();
    ~Argv() override;
    Argv(const Argv&) = delete;
    Argv& operator=(const Argv&) = delete;

    void add(const char* name, char shortName, const char* desc, bool need, const Value& def) override;
    Value get(const char* name) override;
    bool parse(int argc, char** argv) override;
    bool exist(const char* name) override;
    std::string usage() override;
    Abstract_Argv* create() override;
    void destroy(Abstract_Argv** pp) override;
    std::string errors() const override;

private:
    cmdline::parser& table();

    std::unique_ptr<cmdline::parser> parser_;  // created at the first add
};

}  // namespace bg
