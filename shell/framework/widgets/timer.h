#pragma once

#include <QObject>
#include <QTimer>

namespace fw {

// A timer with an interval and an enabled switch. Enabling a timer that is already enabled does not
// restart it, so the pending tick stays where it was.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    int interval() const { return m_timer.interval(); }
    void setEnabled(bool on);
    bool enabled() const { return m_timer.isActive(); }

signals:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace fw
