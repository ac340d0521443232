#pragma once

#include "sheet/report/page.h"
#include "sheet/report/reportsettings.h"

#include <QByteArray>
#include <QString>

namespace report {

// A report as stored: its name, settings and its one page.
struct ReportTemplate
{
    QString name;
    ReportSettings settings;
    Page page;
};

// Reads a stored template (JSON). Keys left out take the defaults of the settings and objects; keys
// this engine has no use for (script languages and handlers, paper codes, designer settings) are
// ignored. Throws fw::Error naming what is wrong when the text is not a valid template.
ReportTemplate readTemplate(const QByteArray& json);

} // namespace report
