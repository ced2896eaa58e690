#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace bg {
class Abstract_Datas;
class Value;
}  // namespace bg

class FramelessWidgetHelper;
class UpdateCheckDialog;

/// Joins the main window's title bar to the data bus: title-bar buttons and menu entries are
/// published for the host, and the host's window keys reach the main window's frame.
class VellumObj : public QObject {
    Q_OBJECT
public:
    explicit VellumObj(QObject* parent = nullptr);

    /// Registers the window-key listeners on `bus`.
    void listen(bg::Abstract_Datas* bus);
    /// Removes the listeners and forgets the bus. Touches no Qt object, so it is safe at
    /// process exit.
    void stopListening();

    /// Takes over the main window's frame (not owned: it dies with its window) and connects
    /// its title bar.
    void setMainFrameless(FramelessWidgetHelper* helper);
    FramelessWidgetHelper* mainFrameless() const;

    void setHeaderText(const QString& text);
    void setFullScreen(bool full);
    /// One published window key, as delivered by the data-bus listener.
    void onWindowSignal(const char* key, const bg::Value& value);

    /// The update dialog, created on first use without a parent. It is deleted when the
    /// application's event loop ends, while Qt still runs.
    UpdateCheckDialog* updateDialog();

public slots:
    void slot_new();
    void slot_open();
    void slot_save();
    void slot_archive();
    void slot_export();
    void slot_setting();
    void slot_login();
    void slot_menu(const QString& key);
    void slot_userName(const QString& name, bool highlighted);
    /// The automatic update check, 1000 ms after the main window was framed: asks the web
    /// service in the background.
    void slot_delayCheckVersion();
    /// Shows the update dialog when the last answer offers a newer version (unless the
    /// person declined automatic offers and `automatic` is set); asked for from the menu
    /// without an offer, it says the version is current.
    void slot_updateCheck(bool automatic);
    /// The web service's answer to the automatic check: an offer is shown 2000 ms later; a
    /// failure is only logged.
    void slot_updateCheckCallBack(const QString& jsonResult, const QString& errMsg);
    /// Logs the update requests the end of the event loop cancelled.
    void slot_requestsAborted(int count);

private:
    void publishProcessSignal(int code);
    /// The box that says the own version is current, with a way to the maker's site.
    void showUpToDateBox(const QString& ownVersion);

    QPointer<FramelessWidgetHelper> main_;
    QPointer<UpdateCheckDialog> updateDialog_;
    bg::Abstract_Datas* bus_ = nullptr;
    std::vector<int> listenerIds_;
};
