#ifndef TAVIX_MAILLAUNCHER_H
#define TAVIX_MAILLAUNCHER_H

#include "ContactLookup.h"
#include "PluginInterfaces.h"

#include <QObject>

// Serves "Mail to": asks the mail application to start a message to the referenced
// contact's first e-mail address.
class MailLauncher : public QObject, public StarterPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.dravmoor.Tavix.Plugin.StarterPluginInterface/1.0")
    Q_INTERFACES(StarterPluginInterface)

public:
    MailLauncher();

    QWidget* configWidget() override { return nullptr; }
    bool execute(QVariant arguments) override;

    // "mailto:" and the address, percent-encoded so that it cannot add headers; empty
    // when the address holds control characters.
    static QString mailUrl(const QString& address);

private:
    // An information box with one OK button, the program's own when it loaded the plug-in.
    void tellUser(const QString& title, const QString& text);

    ContactLookup m_lookup{this};
};

#endif
