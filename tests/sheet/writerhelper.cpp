// A writer to be killed: writes SIZE bytes to PATH through the program's file writer and, once
// half of them are written, prints "half" and waits there, its temporary file open and locked,
// until it is killed.
#include "shell/framework/files/error.h"
#include "shell/framework/files/filewriter.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH SIZE\n", argv[0]);
        return 2;
    }
    const QByteArray data(std::atoll(argv[2]), 'w');
    fw::WriteControl control;
    control.setProgressHook([half = data.size() / 2](qint64 written) {
        if (written < half)
            return;
        std::puts("half");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    try {
        fw::writeFileReplacing(QString::fromLocal8Bit(argv[1]), data, control);
    } catch (const fw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
