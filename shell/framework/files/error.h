#pragma once

#include <QString>

#include <exception>
#include <string>

namespace fw {

// The one exception type of the framework. Handlers never catch it: it leaves the handler and the
// framework's default error report shows its message (see ErrorReport).
class Error : public std::exception
{
public:
    explicit Error(QString message);

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Texts of the framework's file errors: the path in quotes, then systemErrorText(errnum), the
// operating system's description of the errno value `errnum`.
QString cannotOpenFileText(const QString& path, int errnum);
QString cannotCreateFileText(const QString& path, int errnum);
QString systemErrorText(int errnum);
inline const char* const kBitmapNotValid = "Bitmap image is not valid";
inline const char* const kStreamWriteError = "Stream write error";

} // namespace fw
