#pragma once

#include <QRectF>
#include <QString>

#include <memory>

namespace report {

// An object lying on a report page: a name that identifies it and its rectangle in report units,
// relative to the page's printable area (inside the margins).
class ReportObject
{
public:
    explicit ReportObject(QString name);
    virtual ~ReportObject() = default;
    ReportObject& operator=(const ReportObject&) = delete;

    // A deep copy of the object, its picture or text included; pages copy their objects through it.
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    const QString& name() const { return m_name; }

    long double left() const { return m_left; }
    long double top() const { return m_top; }
    long double width() const { return m_width; }
    long double height() const { return m_height; }
    void setLeft(long double left) { m_left = left; }
    void setTop(long double top) { m_top = top; }
    void setWidth(long double width) { m_width = width; }
    void setHeight(long double height) { m_height = height; }
    void setGeometry(long double left, long double top, long double width, long double height);

    // The rectangle in drawing precision (double keeps 15 digits, far below a device pixel).
    QRectF rect() const;

protected:
    ReportObject(const ReportObject&) = default;

private:
    QString m_name;
    long double m_left = 0;
    long double m_top = 0;
    long double m_width = 0;
    long double m_height = 0;
};

} // namespace report
