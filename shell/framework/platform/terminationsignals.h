#pragma once

#include "shell/framework/files/uniquefd.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace fw {

// SIGTERM (a system shutdown) and SIGHUP (the end of the session) delivered as an ordinary event on
// the window's thread, so that the program can end as cleanly as it would by itself: the handler
// only writes the signal's number into a pipe, which a socket notifier reads in the event loop.
// One instance at a time; it puts the default handling back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    TerminationSignals();
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal that arrived, or 0.
    int received() const { return m_received; }

signals:
    void arrived(int signal);

private:
    void readPipe();

    int m_received = 0;
    fw::UniqueFd m_readEnd;
    fw::UniqueFd m_writeEnd;
    // Declared after the end it watches, so that it goes first.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace fw
