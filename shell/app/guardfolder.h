#pragma once

#include <QString>

// Where the one-booth guard (see SingleInstance) keeps its lock and socket: a folder that is this
// user's alone, so that no other user can take the booth's name, remove its lock or talk to its
// socket. Qt's own runtime location (QStandardPaths::RuntimeLocation) is not used: it follows
// links, looks at no folder above, changes the mode of a runtime folder it finds open and warns in
// words of its own, and its fallback in the temporary folder can be taken by another user just the
// same.
struct GuardFolder
{
    QString path;   // empty when there is no folder that is the user's alone
    QString notice; // why other places were passed over: one line for standard error, or empty

    // The first folder of these that is private to user `uid`: the runtime folder when it is a
    // folder of that user (not a link) that no one else may enter; else "framebooth-<uid>" in the
    // temporary folder, made with mode 0700 where it does not exist; else "framebooth-<host>" in
    // the user's cache folder, likewise. A folder counts as private when it is a real folder owned by
    // `uid` with no access for group and others, and no one else can rename it or any folder above
    // it. The path is given without links, so no one can redirect it later. An empty `runtime` is
    // simply skipped; every other place passed over is named in the notice.
    static GuardFolder choose(const QString& runtime, const QString& temp, const QString& cache, unsigned uid);
    // The same for this process: XDG_RUNTIME_DIR, the temporary folder and the cache folder
    // (XDG_CACHE_HOME or ~/.cache).
    static GuardFolder choose();

    // `name` as one part of a file name in the guard's folder: letters, digits, dots and dashes as
    // they are; anything else, folder separators included, as '_'.
    static QString fileNamePart(QString name);
};
