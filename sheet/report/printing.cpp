#include "sheet/report/printing.h"

#include "sheet/report/page.h"
#include "sheet/report/paperchoicewatcher.h"
#include "sheet/report/renderer.h"
#include "sheet/report/reportsettings.h"
#include "sheet/report/units.h"
#include "shell/framework/widgets/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace report {

namespace {

// The job options of Qt's CUPS print engine: a list of option names and values, name first. Its
// own print dialog sets its job options through the same key.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Paper sizes closer than this are the same paper: Qt keeps standard sizes in whole points.
constexpr qreal kSamePaperMm = 0.5;

void setOption(QStringList& options, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == name) {
            options[i + 1] = value;
            return;
        }
    }
    options << name << value;
}

void removeOption(QStringList& options, const QString& name)
{
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == name)
            options.remove(i, 2);
        else
            i += 2;
    }
}

// The engine sends its paper as `media` (the queue's own name of the size, or Custom.WxHmm). A
// queue with a PPD turns a custom media into a PageSize of whole points, cutting 396.85 pt down to
// 396; asking for the PageSize in hundredths of a point keeps the exact size. A queue would also
// fit a page larger than its printable area into it: print-scaling none keeps 100 %.
void setJobOptions(QPrinter& printer)
{
    QPrintEngine* engine = printer.printEngine();
    if (printer.outputFormat() != QPrinter::NativeFormat || !engine)
        return;
    QStringList options = engine->property(kCupsOptions).toStringList();
    setOption(options, QStringLiteral("print-scaling"), QStringLiteral("none"));
    const QPageSize size = printer.pageLayout().pageSize();
    if (size.id() == QPageSize::Custom && size.key().startsWith(QLatin1String("Custom."))) {
        const QSizeF points = size.size(QPageSize::Point);
        setOption(options, QStringLiteral("PageSize"),
                  QStringLiteral("Custom.%1x%2")
                      .arg(QString::number(points.width(), 'f', 2), QString::number(points.height(), 'f', 2)));
    } else {
        removeOption(options, QStringLiteral("PageSize"));
    }
    engine->setProperty(kCupsOptions, options);
}

bool isPagePaper(const QPageLayout& layout, const Page& page)
{
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    return qAbs(paper.width() - double(page.paperWidthMm())) < kSamePaperMm &&
           qAbs(paper.height() - double(page.paperHeightMm())) < kSamePaperMm;
}

// Where the page's corner goes, in device pixels from the painter's origin.
QPointF pageOrigin(const QPrinter& printer, const Page& page)
{
    QPageLayout layout = printer.pageLayout();
    if (!printer.fullPage() || isPagePaper(layout, page))
        return {}; // the painter starts at the printable area, or the paper is the page's own
    const QMarginsF set = layout.margins();
    const QMarginsF printable = layout.minimumMargins();
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(QMarginsF(std::max(set.left(), printable.left()), std::max(set.top(), printable.top()),
                                std::max(set.right(), printable.right()), std::max(set.bottom(), printable.bottom())));
    const QMargins margins = layout.marginsPixels(printer.resolution());
    return QPointF(margins.left(), margins.top());
}

struct IppDelete
{
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The printer that the first "Default" line of an lpoptions file names ("queue" or
// "queue/instance"), empty when there is none. The keyword is read in any case, and "#" starts a
// comment, as CUPS reads the file. Only a regular file is read: a FIFO there would block.
QString lpoptionsDefault(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 kLongestLine = 64 * 1024;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(kLongestLine);
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0].compare("Default", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(words[1]);
    }
    return {};
}

// The server's own default queue, asked of the server itself: libcups's lookups of the default put
// the user's choices first, and give nothing when those name a queue that is not there.
QString serverDefaultPrinter()
{
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // The request goes with the call.
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    ipp_attribute_t* name = response ? ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME) : nullptr;
    return name ? QString::fromUtf8(ippGetString(name, 0, nullptr)) : QString();
}

} // namespace

QString defaultPrinterName()
{
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Queue names are the same in any case, as CUPS compares them.
    const auto listed = [&printers](const QString& name) {
        for (const QString& printer : printers) {
            if (!name.isEmpty() && printer.compare(name, Qt::CaseInsensitive) == 0)
                return printer;
        }
        return QString();
    };
    // "lp" in PRINTER is the traditional name of whatever the default is; CUPS passes it by too.
    QString printerVariable = qEnvironmentVariable("PRINTER");
    if (printerVariable == QLatin1String("lp"))
        printerVariable.clear();
    const QString serverRoot = qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups"));
    const QString choices[] = {
        qEnvironmentVariable("LPDEST"),
        printerVariable,
        lpoptionsDefault(QDir::homePath() + QStringLiteral("/.cups/lpoptions")),
        lpoptionsDefault(serverRoot + QStringLiteral("/lpoptions")),
    };
    for (const QString& choice : choices) {
        if (const QString printer = listed(choice); !printer.isEmpty())
            return printer;
    }
    return listed(serverDefaultPrinter());
}

QString printJobName()
{
    return fw::Application::title() + QStringLiteral(" - 照片组");
}

void configurePrinter(QPrinter& printer, const Page& page, const ReportSettings& settings, const QString& documentName)
{
    const QString name = documentName.isEmpty() ? page.name() : documentName;
    printer.setDocName(name);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name + ".pdf"));
    } else if (settings.printer != QLatin1String("Default")) {
        printer.setPrinterName(settings.printer);
    } else if (const QString name = defaultPrinterName(); !name.isEmpty()) {
        // Qt's own default gives up on a named queue that is missing, and then takes the first.
        printer.setPrinterName(name);
    }
    applyPageLayout(printer, page);
}

void applyPageLayout(QPrinter& printer, const Page& page)
{
    // QPageSize wants the portrait form; the layout's orientation turns it.
    const qreal width = double(page.paperWidthMm());
    const qreal height = double(page.paperHeightMm());
    const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation = width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setFullPage(true);
    printer.setPageSize(size);
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

PrintOutcome printWithDialog(QPrinter& printer, const Page& page, QWidget* parent, QString* errorText)
{
    QPrintDialog dialog(&printer, parent);
    const PaperChoiceWatcher paperChoice(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return PrintOutcome::Cancelled;
    // On accept the dialog puts its page settings into the printer, and unless the user picked a
    // paper those are the chosen queue's default paper: the page's own paper goes back in.
    if (!paperChoice.chosen())
        applyPageLayout(printer, page);
    setJobOptions(printer);
    return printPage(printer, page, errorText) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

bool printPage(QPrinter& printer, const Page& page, QString* errorText)
{
    const QPointF origin = pageOrigin(printer, page);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (errorText)
            *errorText = QStringLiteral("The printer \"%1\" cannot be opened.").arg(printer.printerName());
        return false;
    }
    // Full-page mode puts the painter's origin at the paper's corner.
    const qreal scale = printer.resolution() / double(kUnitsPerInch);
    painter.translate(origin);
    painter.scale(scale, scale);
    render(painter, page);
    return painter.end();
}

} // namespace report
