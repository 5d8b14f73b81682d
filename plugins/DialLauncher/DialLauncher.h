#ifndef TAVIX_DIALLAUNCHER_H
#define TAVIX_DIALLAUNCHER_H

#include "ContactLookup.h"
#include "PluginInterfaces.h"

#include <QObject>

// Serves "call": opens the referenced contact's page of the phone's address book, from
// which the user places the call.
class DialLauncher : public QObject, public StarterPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.dravmoor.Tavix.Plugin.StarterPluginInterface/1.0")
    Q_INTERFACES(StarterPluginInterface)

public:
    DialLauncher();

    QWidget* configWidget() override { return nullptr; }
    bool execute(QVariant arguments) override;

    // Shows the contact page of one contact; false, with a warning, on every failed step.
    bool ossoStarter(QtMobility::QContact contact);

private:
    ContactLookup m_lookup{this};
};

#endif
