#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

namespace screenshot {

/// What a scene puts on the screen: the windows to capture (owned here, so they die before
/// the application) and the sample pictures it may use.
class Stage {
public:
    /// A folder for sample pictures and files the scene writes.
    explicit Stage(const QString& folder) : folder_(folder) {}

    QString folder() const { return folder_; }
    /// Keeps `window` alive for the capture; the capture covers every kept window.
    QWidget* keep(std::unique_ptr<QWidget> window);
    const std::vector<std::unique_ptr<QWidget>>& windows() const { return windows_; }

    /// Sample photos drawn on first use: a landscape and a portrait.
    QString landscapePhoto();
    QString portraitPhoto();

private:
    QString folder_;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

struct Scene {
    const char* name;
    const char* description;
    std::function<void(Stage&)> build;
};

/// Waits until `window` is on the screen; says so on standard error when it never gets there.
void waitShown(QWidget* window);

/// Every scene, in the order `--list` prints them. Add new scenes to the table in Scenes.cpp.
const std::vector<Scene>& scenes();

}  // namespace screenshot
