#ifndef TAVIX_PLUGINDIALOGHOST_H
#define TAVIX_PLUGINDIALOGHOST_H

#include "PluginHostInterface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Tavix {

// The program's side of PluginHostInterface: a plug-in's boxes go through Dialogs like
// every other box of the program, on the screen of the task being executed.
class PluginDialogHost : public QObject, public PluginHostInterface
{
    Q_OBJECT
    Q_INTERFACES(PluginHostInterface)

public:
    explicit PluginDialogHost(QObject* parent = nullptr);

    QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons) override;
    void reasonShown() override;
    QObject* laterOutcome() override;

    // The start of a starter's execution for the task shown on the screen given (the
    // parent of the starter's boxes that name none), with the receiver of a later outcome
    // where the caller waits for one; whether the starter told the user anything since.
    void beginExecution(QWidget* screen, QObject* later);
    bool userWasTold() const { return m_told; }
    // Whether the starter's own page ended it (the user left the page, or the page showed
    // why): the plug-in's doing, which it logs itself; no failure of the program.
    bool endedOnItsPage() const { return m_endedOnItsPage; }
    // Whether the starter took the receiver of a later outcome in this execution.
    bool outcomeLater() const { return m_laterTaken; }

private:
    bool m_told = false;
    bool m_endedOnItsPage = false;
    QPointer<QWidget> m_screen;
    QPointer<QObject> m_later;
    bool m_laterTaken = false;
};

} // namespace Tavix

#endif
