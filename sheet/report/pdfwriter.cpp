#include "sheet/report/pdfwriter.h"

#include "sheet/report/units.h"

#include <cmath>

namespace report {

PdfWriter::PdfWriter()
{
    // The binary comment tells transfer programs that the file is not text.
    m_out = QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfWriter::reserveObject()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void PdfWriter::writeObject(int number, const QByteArray& body)
{
    m_offsets[std::size_t(number - 1)] = m_out.size();
    m_out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfWriter::writeStream(int number, const QByteArray& dictionary, const QByteArray& data, bool compress)
{
    QByteArray bytes = data;
    QByteArray entries = dictionary;
    if (compress) {
        // qCompress gives a zlib stream behind a 4-byte length; FlateDecode wants the zlib stream.
        bytes = qCompress(data, 6).mid(4);
        entries += " /Filter /FlateDecode";
    }
    m_offsets[std::size_t(number - 1)] = m_out.size();
    m_out += QByteArray::number(number) + " 0 obj\n<< " + entries + " /Length " + QByteArray::number(bytes.size()) +
             " >>\nstream\n";
    m_out += bytes;
    m_out += "\nendstream\nendobj\n";
}

QByteArray PdfWriter::finish(int catalog, int info)
{
    const qint64 xref = m_out.size();
    m_out += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size() + 1)) + "\n";
    // Every entry is exactly 20 bytes: ten digits, space, five digits, space, type, space, newline.
    m_out += "0000000000 65535 f \n";
    for (qint64 offset : m_offsets) {
        Q_ASSERT(offset >= 0);
        m_out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    m_out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size() + 1)) + " /Root " +
             QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return std::move(m_out);
}

QByteArray PdfWriter::number(long double value)
{
    return decimalText(value, 6);
}

QByteArray PdfWriter::literal(const QByteArray& bytes)
{
    QByteArray result = "(";
    for (char c : bytes) {
        if (c == '(' || c == ')' || c == '\\')
            result += '\\';
        result += c;
    }
    result += ')';
    return result;
}

} // namespace report
