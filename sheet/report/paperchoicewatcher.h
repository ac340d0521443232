#pragma once

#include <QObject>
#include <QPointer>

class QDialog;

namespace report {

// Watches a print dialog for a paper the user picks: Qt's dialog keeps its page settings in a
// properties dialog that it creates on demand, and when the user never opens it (or opens it and
// picks nothing) the dialog still hands the queue's default paper to the printer on accept. This
// tells the two apart: chosen() is true only while the properties dialog in which the user picked
// a paper size and pressed OK is alive (changing the printer deletes it, and with it the choice).
// It must not outlive the dialog.
class PaperChoiceWatcher : public QObject
{
public:
    explicit PaperChoiceWatcher(QDialog& printDialog);
    ~PaperChoiceWatcher() override;

    bool chosen() const { return !m_accepted.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchProperties(QDialog* properties);

    QList<QPointer<QDialog>> m_watched;
    QPointer<QDialog> m_accepted; // the properties dialog whose accepted settings hold the user's paper
    bool m_picked = false;        // a paper was picked in the properties dialog that is open
};

} // namespace report
