/*
 * Holds the memo's constructor, its gap setter and the clone that Page calls when it is copied.
 */
#include "sheet/report/memoobject.h"

namespace report {

MemoObject::MemoObject(QString name) : ReportObject(std::move(name))
{
}

std::unique_ptr<ReportObject> MemoObject::clone() const
{
    // The copy constructor is private, which puts it out of std::make_unique's reach.
    return std::unique_ptr<ReportObject>(new MemoObject(*this));
}

void MemoObject::setGaps(double gapX, double gapY)
{
    m_gapX = gapX;
    m_gapY = gapY;
}

} // namespace report
