/*
 * Keeps an object's rectangle as four long doubles and narrows them to double only when a QRectF
 * is asked for.
 */
#include "sheet/report/reportobject.h"

namespace report {

ReportObject::ReportObject(QString name) : m_name(std::move(name))
{
}

void ReportObject::setGeometry(long double left, long double top, long double width, long double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

QRectF ReportObject::rect() const
{
    return QRectF(double(m_left), double(m_top), double(m_width), double(m_height));
}

} // namespace report
