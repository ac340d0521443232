#pragma once

#include "sheet/report/exportformat.h"
#include "sheet/report/reportsettings.h"

#include <QDialog>

#include <functional>

class QScrollArea;

namespace report {

class Page;
class PageView;

// The preview of a prepared page: zoom, printing and the exports. Opened with exec(), it is
// application-modal, and maximized when the settings say so.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    PreviewWindow(const Page& page, const ReportSettings& settings, const QString& documentName,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Page& page() const;
    const PageView& pageView() const { return *m_view; }
    PageView& pageView() { return *m_view; }

    qreal zoom() const;
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    void showWholePage();
    void showActualSize();

    // Asks for a printer in the print dialog and prints on it.
    void print();
    // Asks for a file in the save dialog and writes the page to it; errors go to the error box.
    // An export that lasts shows its progress.
    void exportAs(ExportFormat format);

    // Test seam: called once every time a preview window has been shown, from its event loop, so a
    // test can look at the open window and close it.
    static void setShownHook(std::function<void(PreviewWindow&)> hook);

signals:
    // An export has written `done` of its `total` steps (the RTF export: one per picture).
    void exportProgressed(int done, int total);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar(const PreviewOptions& options);

    ReportSettings m_settings;
    QString m_documentName;
    QScrollArea* m_scrollArea = nullptr;
    PageView* m_view = nullptr; // owned by the scroll area
    bool m_shown = false;

    static std::function<void(PreviewWindow&)> s_shownHook;
};

} // namespace report
