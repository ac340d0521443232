#pragma once

#include <QString>

// The folder of the running executable, ending with "/". Computed afresh at every call from the
// full path of the executable (no length limit), so nothing about it is ever cached.
QString ProgramFolder();
