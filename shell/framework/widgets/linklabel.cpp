/*
 * Makes a label act as a link: a left click runs open(), which derives a URL from the caption and
 * hands it to the desktop; only if that succeeds does the label turn visited and emit opened().
 */
#include "shell/framework/widgets/linklabel.h"

#include "shell/framework/widgets/accessibility.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace fw {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    installAccessibility();
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    applyColor();
}

void LinkLabel::setBackgroundColor(QColor color)
{
    // A child widget doesn't paint its Window colour unless auto-fill is on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void LinkLabel::applyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_visited ? visitedColor() : p.color(QPalette::Highlight));
    setPalette(p);
}

QUrl LinkLabel::urlForCaption(const QString& caption)
{
    const QString text = caption.trimmed();
    // "user@host" becomes a mail link; "host/@user" has a slash, so it stays a web address.
    if (!text.contains(QStringLiteral("://")) && !text.startsWith(QStringLiteral("mailto:")) && text.contains(u'@') &&
        !text.contains(u'/'))
        return QUrl(QStringLiteral("mailto:") + text);
    return QUrl::fromUserInput(text);
}

bool LinkLabel::open()
{
    const QUrl url = urlForCaption(text());
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        return false;
    m_visited = true;
    applyColor();
    emit opened();
    return true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release arrives even after dragging off the label, which thus cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

} // namespace fw
