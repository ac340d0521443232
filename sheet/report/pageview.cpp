/*
 * Shows a page as paper on a desk and keeps the rendered picture between paints. setZoom drops
 * that picture and resizes the widget; the next paintEvent renders it anew at device resolution,
 * and later ones only copy it.
 */
#include "sheet/report/pageview.h"

#include "sheet/report/renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report {

PageView::PageView(Page page, QWidget* parent) : QWidget(parent), m_page(std::move(page))
{
    // paintEvent fills the whole widget, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Dark);
    resize(sizeHint());
}

void PageView::setZoom(qreal zoom)
{
    zoom = std::clamp(zoom, 0.05, 16.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    // Dropped explicitly because two close zooms can round to the same pixel size, which
    // paintEvent would take for a match.
    m_rendered = QImage();
    resize(sizeHint());
    updateGeometry();
    update();
}

qreal PageView::zoomToFit(const QSize& area) const
{
    const QSizeF paper = m_page.sizeUnits();
    const qreal x = (area.width() - 2 * kDeskMargin) / paper.width();
    const qreal y = (area.height() - 2 * kDeskMargin) / paper.height();
    // The lower bound also catches areas smaller than the desk margins, where the quotient is
    // negative.
    return std::max(0.05, std::min(x, y));
}

QSize PageView::pageSize() const
{
    const QSizeF paper = m_page.sizeUnits() * m_zoom;
    // Rounded up so that a fraction of a pixel at the edge is not cut off.
    return QSize(int(std::ceil(paper.width())), int(std::ceil(paper.height())));
}

QRect PageView::pageRect() const
{
    const QSize paper = pageSize();
    return QRect(QPoint((width() - paper.width()) / 2, kDeskMargin), paper);
}

QSize PageView::sizeHint() const
{
    return pageSize() + QSize(2 * kDeskMargin, 2 * kDeskMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    const QRect paper = pageRect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(paper.size()) * ratio).toSize();
    // A move to a screen with another pixel ratio changes `pixels` and so renders again: 794
    // logical pixels at 1.5 need 1191.
    if (m_rendered.size() != pixels) {
        m_rendered = QImage(pixels, QImage::Format_RGB32);
        m_rendered.fill(Qt::white);
        QPainter painter(&m_rendered);
        painter.scale(m_zoom * ratio, m_zoom * ratio);
        report::render(painter, m_page);
        painter.end();
        // Set after painting, since a painter on an image with a ratio would apply that ratio on
        // top of the scale above.
        m_rendered.setDevicePixelRatio(ratio);
    }

    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50)); // the paper's shadow
    painter.drawImage(paper.topLeft(), m_rendered);
}

} // namespace report
