#pragma once

#include <QString>

// The help file's sources are kept in UTF-8; the help compiler and viewers read Chinese help projects in the
// GBK code page, so they are converted on their way to the compiler.
namespace artgen {

// Copies every file of `sourceDir` into `targetDir`, re-encoding the text files (.hhp, .hhc, .hhk, .html, .htm)
// from UTF-8 to GBK and their declared charset from utf-8 to gb2312.
bool convertHelpSources(const QString& sourceDir, const QString& targetDir, QString* error);

} // namespace artgen
