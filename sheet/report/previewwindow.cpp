#include "sheet/report/previewwindow.h"

#include "sheet/report/pageview.h"
#include "sheet/report/printing.h"
#include "sheet/report/savefile.h"
#include "shell/framework/widgets/accessibility.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/savepicturedialog.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

std::function<void(PreviewWindow&)> PreviewWindow::s_shownHook;

namespace {

constexpr qreal kZoomStep = 1.25;
// How long an export runs before its progress is shown.
constexpr int kProgressDelayMs = 300;

} // namespace

PreviewWindow::PreviewWindow(const Page& page, const ReportSettings& settings, const QString& documentName,
                             QWidget* parent)
    : QDialog(parent), m_settings(settings), m_documentName(documentName.isEmpty() ? page.name() : documentName)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowFlag(Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_view = new PageView(page, m_scrollArea);
    m_view->setZoom(settings.preview.zoom);
    m_scrollArea->setWidget(m_view);

    buildToolBar(settings.preview);
    layout->addWidget(m_scrollArea, 1);

    if (settings.preview.maximized) {
        // Without a window manager nobody acts on the maximized state: take the screen's work area
        // as well, which a window manager then replaces by its own maximized geometry.
        if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(m_view->sizeHint() + QSize(40, 80));
    }
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildToolBar(const PreviewOptions& options)
{
    // A reader's press on a button of the bar returns before the button's dialog opens.
    fw::installAccessibility();
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addAction = [&](const QString& text, const char* name, const QKeySequence& key, auto slot) {
        QAction* action = toolBar->addAction(text, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        return action;
    };

    if (options.buttons.testFlag(PreviewButton::Print))
        addAction(QStringLiteral("打印"), "print", QKeySequence::Print, &PreviewWindow::print);
    if (options.buttons.testFlag(PreviewButton::Export)) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(QStringLiteral("export"));
        button->setText(QStringLiteral("导出"));
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (const ExportFormatInfo& format : exportFormats()) {
            QAction* action = menu->addAction(format.name);
            action->setObjectName(QStringLiteral("export") + format.name);
            // Queued: a menu item pressed by a screen reader runs its action inside the reader's
            // call, and the save dialog would hold the reader's answer until it closes.
            connect(
                action, &QAction::triggered, this, [this, f = format.format] { exportAs(f); }, Qt::QueuedConnection);
        }
        button->setMenu(menu);
        toolBar->addWidget(button);
    }
    if (options.buttons.testFlag(PreviewButton::Zoom)) {
        toolBar->addSeparator();
        addAction(QStringLiteral("放大"), "zoomIn", QKeySequence::ZoomIn, &PreviewWindow::zoomIn);
        addAction(QStringLiteral("缩小"), "zoomOut", QKeySequence::ZoomOut, &PreviewWindow::zoomOut);
        addAction(QStringLiteral("整页"), "wholePage", QKeySequence(), &PreviewWindow::showWholePage);
        addAction(QStringLiteral("100%"), "actualSize", QKeySequence(), &PreviewWindow::showActualSize);
    }
    toolBar->addSeparator();
    addAction(QStringLiteral("关闭"), "close", QKeySequence(), &QDialog::reject);
    layout()->addWidget(toolBar);
}

const Page& PreviewWindow::page() const
{
    return m_view->page();
}

qreal PreviewWindow::zoom() const
{
    return m_view->zoom();
}

void PreviewWindow::setZoom(qreal zoom)
{
    m_view->setZoom(zoom);
}

void PreviewWindow::zoomIn()
{
    setZoom(zoom() * kZoomStep);
}

void PreviewWindow::zoomOut()
{
    setZoom(zoom() / kZoomStep);
}

void PreviewWindow::showWholePage()
{
    setZoom(m_view->zoomToFit(m_scrollArea->viewport()->size()));
}

void PreviewWindow::showActualSize()
{
    setZoom(1.0);
}

void PreviewWindow::print()
{
    // The job is named for the user, not after the report.
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, page(), m_settings, printJobName());
    QString error;
    if (printWithDialog(printer, page(), this, &error) == PrintOutcome::Failed)
        fw::ErrorReport::showError(this, error);
}

void PreviewWindow::exportAs(ExportFormat format)
{
    const ExportFormatInfo& info = exportFormatInfo(format);
    fw::SavePictureDialog dialog;
    dialog.setTitle(QStringLiteral("导出为 %1").arg(info.name));
    dialog.setFilter(info.filter);
    dialog.setDefaultExt(info.suffix);
    dialog.setFileName(QDir::home().filePath(m_documentName + u'.' + info.suffix));
    if (!dialog.execute(this))
        return;
    const QString path = dialog.fileName();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shown only when the export lasts: a quick one never flashes a window.
    QProgressDialog progress(QStringLiteral("正在导出 %1 …").arg(info.name), QString(), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setValue(0); // the delay counts from here
    const auto advance = [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        emit exportProgressed(done, total);
    };
    QByteArray data;
    const bool encoded = encodePage(format, page(), data, &error, advance);
    // The writing shows a progress of its own, with Cancel, when it lasts: this one goes first, so
    // that a slow target never shows two.
    progress.reset();
    QApplication::restoreOverrideCursor();
    const bool written = encoded && saveFile(path, data, &error);
    // A write the user cancelled fails without a text: nothing to report.
    if (!written && !error.isEmpty())
        fw::ErrorReport::showError(this, error);
}

void PreviewWindow::setShownHook(std::function<void(PreviewWindow&)> hook)
{
    s_shownHook = std::move(hook);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Queued, so that the hook runs inside exec()'s event loop once the window is up.
    QTimer::singleShot(0, this, [this] {
        if (s_shownHook)
            s_shownHook(*this);
    });
}

} // namespace report
