#pragma once

#include <QLabel>

namespace fw {

// A label that opens its caption with the desktop's default handler (never through a command
// line). It is underlined, drawn in the highlight colour, and once opened shows its visited colour.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    void setBackgroundColor(QColor color);
    bool visited() const { return m_visited; }
    static QColor visitedColor() { return QColor(0x80, 0x00, 0xFF); }

    // What the caption opens: web addresses as they are, an e-mail address as a mail link.
    static QUrl urlForCaption(const QString& caption);

    // Opens the caption, as a click does (and a press through assistive technology); true when the
    // desktop took it.
    bool open();

signals:
    void opened();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColor();
    bool m_visited = false;
};

} // namespace fw
