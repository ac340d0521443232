#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

// Qt's own translations (its dialogs, standard buttons, print and file dialogs) for a locale,
// installed into the application while this object lives. The booth's own texts are not
// translated and stay as they are.
class QtTranslations
{
public:
    explicit QtTranslations(const QLocale& locale = QLocale());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // True when a translation for the locale was found and installed.
    bool loaded() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
};
