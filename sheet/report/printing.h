#pragma once

#include <QString>

class QPrinter;

namespace report {

class Page;
struct ReportSettings;

// Sets the printer up for the page: the paper's exact size, its orientation and zero margins, full
// page. With no print queue on the system the printer writes a PDF file instead, named after the
// document in the user's documents folder.
void configurePrinter(QPrinter& printer, const Page& page, const ReportSettings& settings, const QString& documentName);

// Prints the page; false with the reason in `errorText` when the printer cannot be opened.
bool printPage(QPrinter& printer, const Page& page, QString* errorText = nullptr);

} // namespace report
