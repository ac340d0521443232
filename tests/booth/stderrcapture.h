#pragma once
// Standard error of the test process, taken over while a StderrCapture lives: what the code under
// test writes there can be read back line by line.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file.open())
            ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // The complete lines written so far that begin with `prefix` (other libraries write there too).
    QStringList lines(const QString& prefix = QStringLiteral("framebooth:")) const
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList result = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        result.removeLast(); // what follows the last newline: empty, or a line still being written
        return result.filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix)));
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
