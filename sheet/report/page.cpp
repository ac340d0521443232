/*
 * Owns the objects of a page and converts its millimetre measures to report units on request.
 * Copying clones each object in drawing order, so two pages never share one.
 */
#include "sheet/report/page.h"

#include "sheet/report/units.h"

namespace report {

Page::Page(QString name) : m_name(std::move(name))
{
}

Page::Page(const Page& other)
    : m_name(other.m_name), m_paperWidthMm(other.m_paperWidthMm), m_paperHeightMm(other.m_paperHeightMm),
      m_marginsMm(other.m_marginsMm)
{
    m_objects.reserve(other.m_objects.size());
    for (const auto& object : other.m_objects)
        m_objects.push_back(object->clone());
}

Page& Page::operator=(const Page& other)
{
    if (this != &other) {
        // All cloning happens in the temporary, so an exception there leaves this page unchanged.
        // The assignment from an rvalue picks the move operator and does not recurse.
        Page copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Page::~Page() = default;

void Page::setPaperSize(long double widthMm, long double heightMm)
{
    m_paperWidthMm = widthMm;
    m_paperHeightMm = heightMm;
}

QSizeF Page::sizeUnits() const
{
    return QSizeF(double(mmToUnits(m_paperWidthMm)), double(mmToUnits(m_paperHeightMm)));
}

QPointF Page::contentOrigin() const
{
    return QPointF(double(mmToUnits(m_marginsMm.left())), double(mmToUnits(m_marginsMm.top())));
}

ReportObject* Page::addObject(std::unique_ptr<ReportObject> object)
{
    m_objects.push_back(std::move(object));
    // The page keeps ownership. The pointer stays valid when the vector grows, since only the
    // unique_ptrs move.
    return m_objects.back().get();
}

ReportObject* Page::findObject(const QString& name) const
{
    for (const auto& object : m_objects) {
        // Of several objects with the same name, the first in drawing order is returned.
        if (object->name().compare(name, Qt::CaseInsensitive) == 0)
            return object.get();
    }
    return nullptr;
}

} // namespace report
