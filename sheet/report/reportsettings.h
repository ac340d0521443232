#pragma once

#include <QFlags>
#include <QString>

namespace report {

// Tools a preview window may offer. This engine offers print, export and zoom; the other tools are
// kept as data so that a template reads back the way it was stored.
enum class PreviewButton
{
    Print = 0x001,
    Load = 0x002,
    Save = 0x004,
    Export = 0x008,
    Zoom = 0x010,
    Find = 0x020,
    Outline = 0x040,
    PageSetup = 0x080,
    Tools = 0x100,
    Edit = 0x200,
    Navigator = 0x400,
};
Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(PreviewButtons)

struct PreviewOptions
{
    bool maximized = true;
    bool allowEdit = true;
    PreviewButtons buttons = PreviewButton::Print | PreviewButton::Export | PreviewButton::Zoom;
    double zoom = 1.0; // 1.0 shows one report unit per screen pixel at 96 dpi
};

struct ReportSettings
{
    QString scriptLanguage = QStringLiteral("PascalScript");
    // Script handler run when the report starts. The engine runs no scripts; the name is kept.
    QString onStartReport;
    // "Default" is the system's default printer.
    QString printer = QStringLiteral("Default");
    bool dotMatrix = false;
    PreviewOptions preview;
};

} // namespace report
