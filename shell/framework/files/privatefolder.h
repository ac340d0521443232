#pragma once

#include <QString>

namespace fw {

// The user's folder for state that outlives a run of the program: XDG_STATE_HOME when it is an
// absolute path, else ~/.local/state.
QString stateHome();

// What usePrivateFolder found.
struct PrivateFolderCheck
{
    enum class Result
    {
        Usable,  // a folder of the user's alone, ready for use
        Missing, // nothing there yet (only without `create`)
        Refused  // something else stands there: `problem` says what
    };
    Result result = Result::Refused;
    QString problem;

    bool usable() const { return result == Result::Usable; }
};

// Makes sure that `path` is a folder that only this user may enter: owned by the user, with no
// access for group or others (mode 0700). A folder of the user's that others may only read is
// closed to them; one that others may write, one of another user (also through a symbolic link), or
// anything that is not a folder (a FIFO, a file) is refused, since what others could put there
// cannot be trusted. With `create`, a missing folder and its missing parents are made with mode 0700.
// Never blocks and never throws.
PrivateFolderCheck usePrivateFolder(const QString& path, bool create) noexcept;

} // namespace fw
