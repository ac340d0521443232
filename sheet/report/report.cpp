#include "sheet/report/report.h"

#include "sheet/report/previewwindow.h"
#include "sheet/report/templatereader.h"

namespace report {

Report::Report() = default;

Report::~Report() = default;

void Report::loadTemplate(const QByteArray& json)
{
    ReportTemplate stored = readTemplate(json);
    m_name = std::move(stored.name);
    m_settings = std::move(stored.settings);
    m_page = std::move(stored.page);
    m_preparedPage.reset();
}

void Report::prepareReport()
{
    // The old snapshot goes first, so that a page is never shown beside or instead of a stale one.
    m_preparedPage.reset();
    m_preparedPage.emplace(m_page);
}

void Report::showReport(QWidget* parent)
{
    prepareReport();
    PreviewWindow window(*m_preparedPage, m_settings, m_name, parent);
    window.exec();
}

} // namespace report
