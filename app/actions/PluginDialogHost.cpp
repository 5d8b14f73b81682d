/*
 * Keeps the state of one starter execution: beginExecution() resets it, the plug-in's calls change
 * it, and the caller reads it afterwards.
 */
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
    // Once the screen has been destroyed its QPointer gives null here.
    return Dialogs::information(parent ? parent : m_screen.data(), title, text, buttons);
}

void PluginDialogHost::reasonShown()
{
    m_told = true;
    m_endedOnItsPage = true;
}

QObject* PluginDialogHost::laterOutcome()
{
    // Without a receiver the plug-in gets null and outcomeLater() is false.
    m_laterTaken = !m_later.isNull();
    return m_later;
}

void PluginDialogHost::beginExecution(QWidget* screen, QObject* later)
{
    m_told = false;
    m_endedOnItsPage = false;
    m_screen = screen;
    m_later = later;
    m_laterTaken = false;
}

} // namespace Tavix
