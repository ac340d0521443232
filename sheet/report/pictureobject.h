#pragma once

#include "sheet/report/reportobject.h"

#include <QColor>
#include <QImage>

namespace report {

// A picture on the page. By default the picture is stretched to the object with its aspect ratio
// kept and anchored at the object's top-left corner, over a white background, without frame lines.
class PictureObject final : public ReportObject
{
public:
    explicit PictureObject(QString name);

    std::unique_ptr<ReportObject> clone() const override;

    const QImage& picture() const { return m_picture; }
    // The object keeps its own copy: QImage detaches on any later change of the caller's picture.
    void setPicture(const QImage& picture) { m_picture = picture; }

    bool stretched() const { return m_stretched; }
    void setStretched(bool stretched) { m_stretched = stretched; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; }
    bool centered() const { return m_centered; }
    void setCentered(bool centered) { m_centered = centered; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    // Where the whole picture lands, in page units. It may reach beyond the object (a picture at
    // natural size larger than the object); every output clips it to rect(). Empty without a picture.
    QRectF pictureRect() const;

private:
    PictureObject(const PictureObject&) = default;

    QImage m_picture;
    bool m_stretched = true;
    bool m_keepAspectRatio = true;
    bool m_centered = false;
    QColor m_backgroundColor = Qt::white;
};

} // namespace report
