/*
 * Gives each test a module with a real logger that writes Vellum.log into a folder of its own. The
 * constructor calls get_component and then hands the logger to Mod. The destructor detaches the
 * logger and deletes the module. text() rereads the whole file each time.
 */
#include "module_log.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <fstream>
#include <sstream>

#include "module/module_vellum.h"
#include "tessel/logger.h"

std::string freshTestFolder(const std::string& name)
{
    // The UUID suffix gives every call a new folder, even when two calls pass the same name.
    const QString path = QDir::temp().filePath(QString::fromStdString(name) + "-" +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(path);
    return path.toStdString();
}

ModuleLog::ModuleLog() : path_(freshTestFolder("vellum-log") + "/Vellum.log")
{
    logger_.reset(new bg::Logger(path_.c_str(), bg::LOG_ALL));
    // Mod is dereferenced on the next line, so this call is relied on to have created the module.
    get_component(nullptr);
    Mod->logger = logger_.get();
}

ModuleLog::~ModuleLog()
{
    Mod->logger = nullptr;
    // The bridge would keep the module for good; a test ends its own.
    delete Mod;
    Mod = nullptr;
}

std::string ModuleLog::text() const
{
    std::ifstream in(path_);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
