#pragma once

#include <QFlags>
#include <QString>

namespace report {

// The tools of a preview window: a template names those it offers, of which this engine has print,
// export and zoom.
enum class PreviewButton
{
    Print = 0x1,
    Export = 0x2,
    Zoom = 0x4,
};
Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(PreviewButtons)

struct PreviewOptions
{
    bool maximized = true;
    PreviewButtons buttons = PreviewButton::Print | PreviewButton::Export | PreviewButton::Zoom;
    double zoom = 1.0; // 1.0 shows one report unit per screen pixel at 96 dpi
};

// What a template sets beyond its page. The engine runs no scripts and has no designer: a template's
// script language, its handlers and the other settings of report designers are not kept.
struct ReportSettings
{
    // "Default" is the system's default printer.
    QString printer = QStringLiteral("Default");
    PreviewOptions preview;
};

} // namespace report
