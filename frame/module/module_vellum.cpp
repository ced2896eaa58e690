/*
 * Implements the component the bridge loads: get_component creates the ModuleVellum and stores it
 * in Mod, init subscribes obj to the data bus, and process sends frame requests to frameWindow.
 * frameWindow wraps the widget in a FramelessWidgetHelper. Only for a main window does it hand the
 * helper to obj, maybe open the style-sheet editor and schedule the delayed update check. uninit
 * aborts requests and detaches from the bus before the bridge frees it, and processWindowSignal is
 * the bus callback that forwards to the VellumObj stored in the listener record.
 */
#include "module/module_vellum.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "frameless/frameless_widget_helper.h"
#include "frameless/window_focus.h"
#include "module/vellum_log.h"
#include "skin/style_sheet_editor.h"
#include "tessel/config.h"
#include "update/net_mgr.h"

ModuleVellum* Mod = nullptr;

namespace {

constexpr const char* kModuleName = "Vellum";
constexpr const char* kShowEditorOption = "show_editor";
constexpr const char* kMainWindowKey = "DKey_MainWin";
// The automatic update check waits until the main window has settled.
constexpr int kUpdateCheckDelayMs = 1000;

const char* orNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}

bool showEditorOptionOn(bg::Abstract_Config* config)
{
    if (config == nullptr)
        return false;
    // Only "1" or "true" turn the option on, and case matters, so "True" or "yes" leave it off; a
    // null value counts as empty.
    const char* value = config->get(kShowEditorOption, "");
    const QByteArray option(value != nullptr ? value : "");
    return option == "1" || option == "true";
}

}  // namespace

ModuleVellum::ModuleVellum(bg::Interface* admin) : bg::Bridge_B(admin) {}

ModuleVellum::~ModuleVellum()
{
    VELLUM_LOG_ERROR("------  ~ModuleVellum");
}

bool ModuleVellum::init()
{
    VELLUM_LOG_ERROR("------  init");
    obj.listen(datas);
    return true;
}

bool ModuleVellum::start()
{
    VELLUM_LOG_ERROR("---- start: CD=%p", static_cast<void*>(this));
    return true;
}

bool ModuleVellum::uninit()
{
    VELLUM_LOG_ERROR("---- uninit: CD=%p", static_cast<void*>(this));
    // A host that stops the bridge without ending its event loop first: no request may
    // outlive the bus its answer is stored on.
    NetMgr::abortAll();
    obj.stopListening();
    // The bridge frees the shared bus and the application record right after this call.
    datas = nullptr;
    app = nullptr;
    return true;
}

bg::Value ModuleVellum::process(const char* from_who, bg::MSG_DATA m)
{
    VELLUM_LOG_ERROR("---- called: from_who=%s, id=%d, msg=%s", orNull(from_who), m.id, orNull(m.msg));
    if (m.id == kMsgFrameWindow) {
        if (m.ptr == nullptr) {
            VELLUM_LOG_ERROR("---- refused: no window to frame (ptr is null)");
            return bg::Value::ErrorValue("no window to frame");
        }
        frameWindow(static_cast<QWidget*>(m.ptr), m);
    }
    // Every message other than a refused frame request, ids the module ignores included, is
    // answered with the module's own pointer.
    return bg::Value(static_cast<void*>(this));
}

void ModuleVellum::frameWindow(QWidget* widget, const bg::MSG_DATA& m)
{
    const QString style = m.data != nullptr ? QString::fromUtf8(m.data) : QString();
    auto* helper = new FramelessWidgetHelper(widget, style);
    if (!helper->isMainWindow())
        return;
    obj.setMainFrameless(helper);
    openEditorIfAsked(widget);
    // A nonzero param or a custom login window opts out of the automatic check.
    if (m.param != 0 || helper->isCustomLogin()) {
        VELLUM_LOG_ERROR("---- no automatic update check for this window");
        return;
    }
    QTimer::singleShot(kUpdateCheckDelayMs, &obj, &VellumObj::slot_delayCheckVersion);
}

void ModuleVellum::openEditorIfAsked(QWidget* mainWindow)
{
    if (!showEditorOptionOn(config))
        return;
    // The main window is published under its key before the editor opens; without a bus the editor
    // still opens.
    if (datas != nullptr)
        datas->set(kMainWindowKey, bg::Value(static_cast<void*>(mainWindow)), true);
    if (editor == nullptr)
        editor = new StyleSheetEditor(nullptr, QString());
    editor->show();
    vellum::askForKeyboard(editor);
}

bg::Interface* get_component(bg::Interface* admin)
{
    auto* module = new ModuleVellum(admin);
    module->setName(kModuleName);
    Mod = module;
    return module;
}

void processWindowSignal(const char* key, const bg::Value& value, const bg::ValChangedCtx& ctx)
{
    auto* obj = static_cast<VellumObj*>(ctx.ctx1);
    if (obj == nullptr || key == nullptr)
        return;
    obj->onWindowSignal(key, value);
}
