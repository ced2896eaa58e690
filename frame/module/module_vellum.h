#pragma once

#include "module/export.h"
#include "module/vellum_obj.h"
#include "tessel/bridge.h"
#include "tessel/datas.h"

class QWidget;
class StyleSheetEditor;

/// Message id with which a host hands Vellum a top-level window to frame.
constexpr int kMsgFrameWindow = 100;

/// Vellum's component instance: the bridge creates it through get_component, sets it up,
/// starts it and routes messages to process(). The bridge never deletes it.
class ModuleVellum : public bg::Bridge_B {
public:
    explicit ModuleVellum(bg::Interface* admin);
    ~ModuleVellum() override;

    bool init() override;
    bool start() override;
    /// Runs at teardown, possibly after the Qt application is gone: it cancels and waits for
    /// running update requests and detaches from the data bus, which the bridge frees right
    /// after.
    bool uninit() override;
    bg::Value process(const char* from_who, bg::MSG_DATA m) override;

    VellumObj obj;
    /// The style-sheet editor, created when a main window arrives with "show_editor" on.
    StyleSheetEditor* editor = nullptr;

private:
    void frameWindow(QWidget* widget, const bg::MSG_DATA& m);
    void openEditorIfAsked(QWidget* mainWindow);
};

extern "C" {

/// The one module object; null until get_component runs.
VELLUM_EXPORT extern ModuleVellum* Mod;

/// The module factory the bridge resolves by name.
VELLUM_EXPORT bg::Interface* get_component(bg::Interface* admin);

/// Data-bus listener of "HeaderTitleSignal", "FullScreenSignal", "UserNameSignal" and
/// "NeedLoginSignal"; the listener record's ctx1 is the VellumObj.
VELLUM_EXPORT void processWindowSignal(const char* key, const bg::Value& value,
                                       const bg::ValChangedCtx& ctx);
}
