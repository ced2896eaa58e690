#pragma once

namespace bg {
class Abstract_App;
class Abstract_Config;
class Abstract_Datas;
}  // namespace bg

namespace vellum {

/// The shared data bus: the module's own pointer once the bridge set the module up (null
/// again after its teardown), the bridge's when the module object does not exist.
bg::Abstract_Datas* sharedBus();
/// The bridge's main configuration (the Admin's store), where the editor history and the
/// update preference live; null when the bridge is not running.
bg::Abstract_Config* mainConfig();
/// The application record (version, name); null when the bridge is not running.
bg::Abstract_App* appInfo();

}  // namespace vellum
