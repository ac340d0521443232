#pragma once

#include <QByteArray>

#include <vector>

namespace report {

// The file structure of a PDF 1.4 document: numbered objects, their cross-reference table and the
// trailer. Objects are numbered first (so they can refer to each other) and written in any order.
class PdfWriter
{
public:
    PdfWriter();

    // A new object number; every number must be written before finish().
    int reserveObject();
    void writeObject(int number, const QByteArray& body);
    // A stream object. `dictionary` holds the entries besides /Length and /Filter, which are added;
    // the data is compressed with FlateDecode when `compress` is set.
    void writeStream(int number, const QByteArray& dictionary, const QByteArray& data, bool compress = true);

    // The complete file, with /Root and /Info naming the given objects.
    QByteArray finish(int catalog, int info);

    // A number as PDF writes it: fixed-point, at most six decimals, no trailing zeros.
    static QByteArray number(long double value);
    // A literal string, with ( ) and \ escaped; the bytes are taken as they are.
    static QByteArray literal(const QByteArray& bytes);

private:
    QByteArray m_out;
    std::vector<qint64> m_offsets; // file offset of each object, index = number - 1; -1 until written
};

} // namespace report
