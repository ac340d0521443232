#include "sheet/report/paperchoicewatcher.h"

#include <QChildEvent>
#include <QComboBox>
#include <QDialog>

namespace report {

namespace {

// The object name of the paper size box in Qt's page setup widget.
constexpr auto kPaperSizeCombo = "pageSizeCombo";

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

    // activated() comes from the user only, never from the widget's own updates. The orientation
    // alone is no choice of paper: the paper beside it would still be the queue's default.
    connect(paper, &QComboBox::activated, this, [this] { m_picked = true; });
    connect(properties, &QDialog::finished, this, [this, properties](int result) {
        // Cancel restores the settings last accepted in the same dialog, so an earlier choice stays.
        if (result == QDialog::Accepted && m_picked)
            m_accepted = properties;
        m_picked = false;
    });
}

} // namespace report
