#ifndef TAVIX_PLUGINDIALOGHOST_H
#define TAVIX_PLUGINDIALOGHOST_H

#include "PluginHostInterface.h"

#include <QObject>

namespace Tavix {

// The program's side of PluginHostInterface: a plug-in's boxes go through Dialogs like
// every other box of the program.
class PluginDialogHost : public QObject, public PluginHostInterface
{
    Q_OBJECT
    Q_INTERFACES(PluginHostInterface)

public:
    explicit PluginDialogHost(QObject* parent = nullptr);

    QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons) override;
    void reasonShown() override;

    // The start of a starter's execution, and whether the starter told the user anything
    // since.
    void beginExecution();
    bool userWasTold() const { return m_told; }

private:
    bool m_told = false;
};

} // namespace Tavix

#endif
