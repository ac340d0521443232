#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace report {

class Page;
struct ReportSettings;

// The name of a print job, the one a user sees in the printer's queue: the program's title and
// what is printed, "<title> - 照片组".
QString printJobName();

// The user's default printer, looked up as `lpstat -d` does: LPDEST, PRINTER (unless it is "lp"),
// the "Default" line of ~/.cups/lpoptions, that of the system's lpoptions, then the server's own
// default. A choice that names no queue of the system gives way to the next. Empty when no print
// queue is found that way.
QString defaultPrinterName();

// Sets the printer up for the page: the paper's exact size, its orientation and zero margins, full
// page. The report's printer "Default" is the user's default printer (defaultPrinterName()). With
// no print queue on the system the printer writes a PDF file instead, named after the document in
// the user's documents folder.
void configurePrinter(QPrinter& printer, const Page& page, const ReportSettings& settings, const QString& documentName);

// Gives the printer the page's own paper: its exact size, orientation, zero margins, full page.
void applyPageLayout(QPrinter& printer, const Page& page);

enum class PrintOutcome
{
    Printed,
    Cancelled,
    Failed,
};

// Shows the print dialog for a printer set up by configurePrinter and prints the page on the
// printer the user accepts. The page keeps its own paper unless the user picks another paper in
// the dialog's properties; then that paper stands and the page is printed on it at its own size
// from the top-left corner of the printable area. On a print queue the job asks for no scaling, and
// for a custom size also for the exact size in points, so that the queue neither fits the page to
// its printable area nor rounds the size to whole points. `errorText` is set when printing fails.
PrintOutcome printWithDialog(QPrinter& printer, const Page& page, QWidget* parent, QString* errorText = nullptr);

// Prints the page at its own size, 100 %: at the paper's corner when the paper is the page's own
// size, otherwise at the top-left corner of the printable area. False with the reason in
// `errorText` when the printer cannot be opened.
bool printPage(QPrinter& printer, const Page& page, QString* errorText = nullptr);

} // namespace report
