/*
 * Computes a picture's place on the page, settling the drawn size first because centring depends
 * on the space it leaves.
 */
#include "sheet/report/pictureobject.h"

#include <algorithm>

namespace report {

PictureObject::PictureObject(QString name) : ReportObject(std::move(name))
{
}

std::unique_ptr<ReportObject> PictureObject::clone() const
{
    // std::make_unique cannot reach the private copy constructor.
    return std::unique_ptr<ReportObject>(new PictureObject(*this));
}

QRectF PictureObject::pictureRect() const
{
    // A null image's zero size would be a divisor below.
    if (m_picture.isNull())
        return {};
    const long double pictureWidth = m_picture.width();
    const long double pictureHeight = m_picture.height();
    long double drawnWidth = pictureWidth; // natural size: one picture pixel per report unit
    long double drawnHeight = pictureHeight;
    if (m_stretched && m_keepAspectRatio) {
        // The smaller ratio fits both ways: 400 x 300 in 200 x 200 gives 0.5, so 200 x 150.
        const long double scale = std::min(width() / pictureWidth, height() / pictureHeight);
        drawnWidth = pictureWidth * scale;
        drawnHeight = pictureHeight * scale;
    } else if (m_stretched) {
        drawnWidth = width();
        drawnHeight = height();
    }
    long double x = left();
    long double y = top();
    if (m_centered) {
        // Negative when oversized: 300 wide in 200 starts 50 left of the object.
        x += (width() - drawnWidth) / 2;
        y += (height() - drawnHeight) / 2;
    }
    return QRectF(double(x), double(y), double(drawnWidth), double(drawnHeight));
}

} // namespace report
