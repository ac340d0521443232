#pragma once

#include "sheet/report/page.h"
#include "sheet/report/reportsettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace report {

// A report: settings and one page of objects, loaded from a stored template. Preparing the report
// takes a snapshot of the page; the preview, printing and exports work on that snapshot, so later
// changes of the template do not reach a preview that is open.
class Report
{
public:
    Report();
    ~Report();

    // Replaces name, settings and page by those of the stored template, and discards any prepared
    // page. Throws fw::Error when the text is not a valid template.
    void loadTemplate(const QByteArray& json);

    const QString& name() const { return m_name; }
    ReportSettings& settings() { return m_settings; }
    const ReportSettings& settings() const { return m_settings; }
    Page& page() { return m_page; }
    const Page& page() const { return m_page; }

    // Names compare without regard to case ("picture1" finds Picture1). Null when there is none,
    // or, for the typed form, when the object is of another kind.
    ReportObject* findObject(const QString& name) const { return m_page.findObject(name); }
    template <typename T> T* findObject(const QString& name) const { return dynamic_cast<T*>(findObject(name)); }

    // Discards the earlier prepared page and prepares the report anew.
    void prepareReport();
    // Null until the report has been prepared.
    const Page* preparedPage() const { return m_preparedPage ? &*m_preparedPage : nullptr; }

    // Shows the report, clearing the previous result: prepares it into a preview window, opens that
    // application-modal (maximized unless the settings say otherwise) and returns when it is closed.
    void showReport(QWidget* parent = nullptr);

private:
    QString m_name;
    ReportSettings m_settings;
    Page m_page;
    std::optional<Page> m_preparedPage;
};

} // namespace report
