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
    m_told = true;
    return Dialogs::information(parent, title, text, buttons);
}

void PluginDialogHost::reasonShown()
{
    m_told = true;
}

void PluginDialogHost::beginExecution()
{
    m_told = false;
}

} // namespace Tavix
