/*
 * Forwards one QTimer's ticks and switches it on and off.
 */
#include "shell/framework/widgets/timer.h"

namespace fw {

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::setEnabled(bool on)
{
    // QTimer::start() on a running timer would restart its interval.
    if (on && !m_timer.isActive())
        m_timer.start();
    else if (!on)
        m_timer.stop();
}

} // namespace fw
