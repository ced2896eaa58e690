#pragma once

#include <QList>
#include <QString>

#include <string>

class QObject;

namespace vellum {

/// The title bar's description as a host sends it (a JSON object). Absent keys and keys of
/// the wrong type keep these defaults.
struct TitleStyle {
    QString logo;
    QString titleText;
    bool showMin = false;
    bool showMax = false;
    bool showNew = false;
    bool showOpen = false;
    bool showSave = false;
    bool showArchive = false;
    bool showExport = false;
    bool showHeader = false;
    bool showLogin = false;
    bool showSetting = false;
    bool showMenu = false;
    bool showVersion = false;
    bool customLogin = false;
    bool showTitleBar = true;
    int titleHeight = 40;
    /// Empty when the style names no colour (the bar then paints in the shared colour).
    QString titleColor;
    int titleTextSize = 9;
    int titleOtherTextSize = 8;
    /// Objects that take clicks inside the caption, given as "%p" texts; a text that does
    /// not read as a pointer gives a null entry. The pointers are only compared, never used.
    QList<QObject*> extraTitleObjects;
    QString menu;
};

/// Reads `text` (JSON, comments allowed). False, with the reason in `error`, when it is not a
/// JSON object or nests deeper than bg::kJsonDepthLimit.
bool parseTitleStyle(const QString& text, TitleStyle* style, std::string* error);

}  // namespace vellum
