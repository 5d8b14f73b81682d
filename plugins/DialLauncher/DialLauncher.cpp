#include "DialLauncher.h"
#include "QVersitContactExporter.h"
#include "QVersitWriter.h"

// The GTK side is plain C and brings no Qt names with it.
#include "OssoAbook.h"

#include "PluginHostInterface.h"

#include <QEventLoop>

#include <glib-object.h>
#include <gtk/gtk.h>

using namespace QtMobility;

namespace {

// The wait for the contact page to go: the user places the call from it, or leaves it.
struct PageWait
{
    QEventLoop loop;
    bool gone = false;
};

void pageGone(GtkWidget*, gpointer data)
{
    auto* wait = static_cast<PageWait*>(data);
    wait->gone = true;
    wait->loop.quit();
}

} // namespace

DialLauncher::DialLauncher()
{
    identity.name = QStringLiteral("Qt Mobility Dial Launcher");
    identity.version = QStringLiteral("1.0");
    identity.author = QStringLiteral("Tavix developers");
    identity.typeId = 0;
    identity.action = QStringLiteral("call");
    identity.requiredFieldTypes = {1};
    identity.reserved = 0;
    identity.prefetchSize = 0;
}

bool DialLauncher::execute(QVariant arguments)
{
    QContact contact;
    if (!m_lookup.find(arguments, &contact))
        return false;
    return ossoStarter(contact);
}

bool DialLauncher::ossoStarter(QContact contact)
{
    qDebug() << "qContact:" << contact;
    QVersitContactExporter exporter;
    if (!exporter.exportContacts({contact}, QVersitDocument::VCard30Type)) {
        qWarning() << "Cannot export contact to vCard v3";
        return false;
    }
    const QList<QVersitDocument> documents = exporter.documents();
    qDebug() << "vCards:" << documents;
    if (documents.isEmpty())
        return false;
    QByteArray vcard;
    QVersitWriter writer(&vcard);
    writer.startWriting(documents.first(), QVersitDocument::VCard30Type);
    if (!writer.waitForFinished(-1)) {
        qWarning() << "vCard conversion error!";
        return false;
    }
    if (!tavix_abook_gtk_ready()) {
        qWarning() << "The contact page cannot be shown: GTK is not available";
        return false;
    }
    OssoABookContact* abookContact = osso_abook_contact_new_from_vcard(nullptr, vcard.constData());
    if (!abookContact) {
        qWarning() << "Cannot create Osso Abook contact";
        return false;
    }
    GtkWidget* starter = osso_abook_touch_contact_starter_new_with_contact(nullptr, abookContact);
    // The page holds its own reference to the contact.
    g_object_unref(abookContact);
    if (!starter) {
        qWarning() << "Cannot create the contact page";
        return false;
    }
    GtkWidget* window = hildon_stackable_window_new();
    if (!window) {
        qWarning() << "Cannot create the contact page's window";
        gtk_widget_destroy(starter);
        return false;
    }
    gtk_container_add(GTK_CONTAINER(window), starter);
    gtk_widget_show_all(window);

    // The task's action is the call, not the page: it succeeds only once the user has
    // placed the call from the page, which then closes.
    g_object_ref(window);
    PageWait wait;
    const gulong handler = g_signal_connect(window, "destroy", G_CALLBACK(pageGone), &wait);
    if (!wait.gone)
        wait.loop.exec();
    if (g_signal_handler_is_connected(window, handler))
        g_signal_handler_disconnect(window, handler);
    const bool placed = tavix_abook_call_placed(window);
    g_object_unref(window);
    if (!placed) {
        // The page showed why a call failed, or the user left it: nothing more to say.
        qDebug() << "The contact page was left without a call";
        if (PluginHostInterface* host = pluginHost(this))
            host->reasonShown();
    }
    return placed;
}
