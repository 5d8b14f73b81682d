#ifndef TAVIX_MAILLAUNCHER_H
#define TAVIX_MAILLAUNCHER_H

#include "ContactLookup.h"
#include "PluginInterfaces.h"

#include <QObject>
#include <QStringList>

// Serves "Mail to": asks the mail application to start one message to every addressee of
// the task, a referenced contact at its first e-mail address, an address typed into the
// task as it stands. The task's mail is done only when the mail application took it.
class MailLauncher : public QObject, public StarterPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.dravmoor.Tavix.Plugin.StarterPluginInterface/1.0")
    Q_INTERFACES(StarterPluginInterface)

public:
    MailLauncher();

    QWidget* configWidget() override { return nullptr; }
    bool execute(QVariant arguments) override;

    // "mailto:" and the addresses separated by commas, each percent-encoded so that it
    // cannot add headers or addressees; empty when an address holds control characters.
    static QString mailUrl(const QStringList& addresses);

private:
    // The addresses of the argument's elements, in their order; false when one has none
    // (the user was told) or is neither a contact reference nor an e-mail address.
    bool addressesOf(const QVariant& arguments, QStringList* addresses);
    // Hands the URL to the mail application; false, the user told, when it did not start
    // the message. The desktop's opener answers later: where the program waits for a
    // later outcome it gets the answer then, and this returns true at once.
    bool startMessage(const QString& url, const QStringList& addresses);
    // An information box with one OK button, the program's own when it loaded the plug-in.
    void tellUser(const QString& title, const QString& text);

    ContactLookup m_lookup{this};
};

#endif
