/*
 * Wraps a cmdline::parser that is created on first use, so an Argv holds nothing until an option
 * is declared. add declares options, and the type tag of its Value default picks the option's C++
 * type. parse fills the options from the command line, and get turns a parsed option back into a
 * Value according to the type the parser recorded. get and parse report failure while no option
 * has been added, and errors and usage pass on the parser's messages.
 */
#include "tessel/argv.h"

#include <cstdio>

namespace bg {

Abstract_Argv::~Abstract_Argv() = default;

Argv::Argv() = default;
Argv::~Argv() = default;

// Every path that declares or queries options goes through here, so parser_ exists once any of
// them has run.
cmdline::parser& Argv::table()
{
    if (!parser_)
        parser_ = std::make_unique<cmdline::parser>();
    return *parser_;
}

// A null name or description becomes an empty string. An unknown type tag only prints a message
// and declares nothing.
void Argv::add(const char* name, char shortName, const char* desc, bool need, const Value& def)
{
    const std::string n = name ? name : "";
    const std::string d = desc ? desc : "";
    cmdline::parser& p = table();
    switch (def.type) {
    case TYPE_INT: p.add<int>(n, shortName, d, need, def.data.i); break;
    case TYPE_UINT: p.add<unsigned int>(n, shortName, d, need, def.data.u); break;
    case TYPE_SINGLE: p.add<float>(n, shortName, d, need, def.data.f); break;
    case TYPE_DOUBLE: p.add<double>(n, shortName, d, need, def.data.d); break;
    case TYPE_INT64: p.add<long long>(n, shortName, d, need, def.data.lld); break;
    case TYPE_STR: p.add<std::string>(n, shortName, d, need, def.text ? def.text : ""); break;
    case TYPE_BOOL: p.add<bool>(n, shortName, d, need, def.data.b); break;
    default:
        std::fprintf(stderr, "** Argv add: unknow type '%s'\n", n.c_str());
        break;
    }
}

Value Argv::get(const char* name)
{
    const std::string n = name ? name : "";
    if (!parser_ || parser_->empty()) {
        std::fprintf(stderr, "** Have not add 'argv'; Argv get: '%s' not exist. \n", n.c_str());
        return Value::ErrorValue("argv not declared");
    }
    // Checked first because value_type throws cmdline_error for a name that was never added.
    if (!parser_->declared(n)) {
        std::fprintf(stderr, "** Argv get: '%s' not exist. \n", n.c_str());
        return Value::ErrorValue("argv not exist");
    }
    const std::type_info& type = parser_->value_type(n);
    if (type == typeid(std::string))
        return Value(parser_->get<std::string>(n));
    if (type == typeid(bool))
        return Value(parser_->get<bool>(n));
    if (type == typeid(int))
        return Value(parser_->get<int>(n));
    if (type == typeid(unsigned int))
        return Value(parser_->get<unsigned int>(n));
    if (type == typeid(long long))
        return Value(parser_->get<long long>(n));
    if (type == typeid(float))
        return Value(parser_->get<float>(n));
    if (type == typeid(double))
        return Value(parser_->get<double>(n));
    std::fprintf(stderr, "** Argv get: '%s' exist!  but not type: string,bool,int,uint,int64,float,double\n",
                 n.c_str());
    return Value::ErrorValue("argv type not supported");
}

// Returns false without parsing while no option is declared, and errors then stays empty or as it
// was.
bool Argv::parse(int argc, char** argv)
{
    if (!parser_ || parser_->empty())
        return false;
    return parser_->parse(argc, argv);
}

// Unlike get, this throws cmdline_error from the parser when the name was never added.
bool Argv::exist(const char* name)
{
    return table().exist(name ? name : "");
}

std::string Argv::usage()
{
    return table().usage();
}

std::string Argv::errors() const
{
    return parser_ ? parser_->error_full() : std::string();
}

Abstract_Argv* Argv::create()
{
    return new Argv;
}

// Also clears the caller's pointer, so a second destroy through it does nothing.
void Argv::destroy(Abstract_Argv** pp)
{
    if (pp && *pp) {
        delete *pp;
        *pp = nullptr;
    }
}

}  // namespace bg
