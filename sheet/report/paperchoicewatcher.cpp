#include "sheet/report/paperchoicewatcher.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QComboBox>
#include <QDialog>

namespace report {

namespace {

// Object names of the page settings in Qt's page setup widget.
constexpr auto kPaperSizeCombo = "pageSizeCombo";
constexpr auto kPortrait = "portrait";
constexpr auto kLandscape = "landscape";

} // namespace

PaperChoiceWatcher::PaperChoiceWatcher(QDialog& printDialog)
{
    printDialog.installEventFilter(this);
}

PaperChoiceWatcher::~PaperChoiceWatcher() = default;

bool PaperChoiceWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // A child is polished once it is complete and about to be shown: the properties dialog is
    // created with the print dialog as its parent when the user opens it. One that Qt creates only
    // to apply its defaults on accept is never shown, and holds no choice.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child()))
            watchProperties(properties);
    }
    return QObject::eventFilter(watched, event);
}

void PaperChoiceWatcher::watchProperties(QDialog* properties)
{
    if (m_watched.contains(properties))
        return;
    auto* paper = properties->findChild<QComboBox*>(QLatin1String(kPaperSizeCombo));
    if (!paper)
        return; // another dialog of the print dialog: a file chooser or a message
    m_watched.append(properties);

    // activated() and clicked() come from the user only, never from the widget's own updates.
    const auto picked = [this] { m_picked = true; };
    connect(paper, &QComboBox::activated, this, picked);
    for (const char* name : {kPortrait, kLandscape}) {
        if (auto* button = properties->findChild<QAbstractButton*>(QLatin1String(name)))
            connect(button, &QAbstractButton::clicked, this, picked);
    }
    connect(properties, &QDialog::finished, this, [this, properties](int result) {
        // Cancel restores the settings last accepted in the same dialog, so an earlier choice stays.
        if (result == QDialog::Accepted && m_picked)
            m_accepted = properties;
        m_picked = false;
    });
}

} // namespace report
