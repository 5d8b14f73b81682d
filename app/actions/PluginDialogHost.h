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
};

} // namespace Tavix

#endif
