#pragma once

#include "sheet/report/reportobject.h"

#include <QMarginsF>
#include <QSizeF>

#include <memory>
#include <vector>

namespace report {

// One report page: paper size in millimetres, margins, and the objects in drawing order (a later
// object covers an earlier one). Copying a page copies its objects.
class Page
{
public:
    explicit Page(QString name = QStringLiteral("Page1"));
    Page(const Page& other);
    Page& operator=(const Page& other);
    Page(Page&&) noexcept = default;
    Page& operator=(Page&&) noexcept = default;
    ~Page();

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    long double paperWidthMm() const { return m_paperWidthMm; }
    long double paperHeightMm() const { return m_paperHeightMm; }
    // The paper as it lies: wider than high is a landscape page.
    void setPaperSize(long double widthMm, long double heightMm);
    // Left, top, right and bottom margins in millimetres; objects are placed inside them.
    const QMarginsF& marginsMm() const { return m_marginsMm; }
    void setMarginsMm(const QMarginsF& margins) { m_marginsMm = margins; }

    // The paper in report units, and the origin of object coordinates on it.
    QSizeF sizeUnits() const;
    QPointF contentOrigin() const;

    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }
    ReportObject* addObject(std::unique_ptr<ReportObject> object);
    // Names compare without regard to case. Null when there is no such object.
    ReportObject* findObject(const QString& name) const;

private:
    QString m_name;
    long double m_paperWidthMm = 210;
    long double m_paperHeightMm = 297;
    QMarginsF m_marginsMm;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

} // namespace report
