#include "PluginDialogHost.h"

#include "Dialogs.h"

namespace Tavix {

PluginDialogHost::PluginDialogHost(QObject* parent)
    : QObject(parent)
{
}

QMessageBox::StandardButton PluginDialogHost::information(QWidget* parent, const QString& title,
                                                          const QString& text, QMessageBox::StandardButtons buttons)
{
    return Dialogs::information(parent, title, text, buttons);
}

} // namespace Tavix
