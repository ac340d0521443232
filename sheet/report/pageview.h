#pragma once

#include "sheet/report/page.h"

#include <QImage>
#include <QWidget>

namespace report {

// Shows a prepared page as paper on the preview's grey desk, at a zoom factor (1.0 shows one report
// unit per logical pixel). The page is rendered once per zoom and device pixel ratio and kept.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(Page page, QWidget* parent = nullptr);

    const Page& page() const { return m_page; }

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    // The zoom at which the whole page fits into `area` (logical pixels), desk margin included.
    qreal zoomToFit(const QSize& area) const;

    // Where the paper lies in the widget.
    QRect pageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kDeskMargin = 16;

    QSize pageSize() const;

    Page m_page;
    qreal m_zoom = 1.0;
    QImage m_rendered; // the paper at the current zoom and device pixel ratio; null when stale
};

} // namespace report
