#include "DialLauncher.h"
#include "QContactDetailFilter.h"
#include "QVersitContactExporter.h"
#include "QVersitWriter.h"
#include "TypedAddress.h"

#include "ContactPageLibrary.h"

#include "PluginHostInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QResizeEvent>
#include <QWidget>

#include <memory>

using namespace QtMobility;

namespace {

// The wait for the contact page to go: the user places the call from it, or leaves it.
struct PageWait
{
    QEventLoop loop;
    bool gone = false;
};

void pageGone(GtkWidget*, void* data)
{
    auto* wait = static_cast<PageWait*>(data);
    wait->gone = true;
    wait->loop.quit();
}

// On a desktop the page stands where the program's windows stand: a window of the program
// holds it, so that the program's frame places that window below its bar like every other
// one (undecorated, at the phone's size) and leaving it by the frame's back arrow or by
// Escape leaves the page.
class PageHolder : public QWidget
{
public:
    PageHolder(const ContactPageLibrary* gtk, GtkWidget* page, PageWait* wait)
        : m_gtk(gtk)
        , m_page(page)
        , m_wait(wait)
    {
        setObjectName(QStringLiteral("contactPageHolder"));
        setWindowTitle(QStringLiteral("Contact"));
        // The page's own dark ground while it is drawn.
        QPalette ground = palette();
        ground.setColor(QPalette::Window, QColor(0x1c, 0x1c, 0x1c));
        setPalette(ground);
        setAutoFillBackground(true);
    }

    // A holder for the page when the program's windows are on the same X display as GTK;
    // null otherwise (no widgets, another platform), and the page shows as a window of its
    // own.
    static std::unique_ptr<PageHolder> forPage(const ContactPageLibrary* gtk, GtkWidget* page, PageWait* wait)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())
            || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        std::unique_ptr<PageHolder> holder(new PageHolder(gtk, page, wait));
        holder->show();
        if (!gtk->embed(page, holder->winId(), holder->width(), holder->height())) {
            qWarning() << "The contact page cannot be put into the program's window";
            return nullptr;
        }
        holder->m_embedded = true;
        return holder;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_embedded && !m_wait->gone)
            m_gtk->resize(m_page, width(), height());
    }

    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && !m_wait->gone)
            m_gtk->destroy(m_page);
    }

private:
    const ContactPageLibrary* m_gtk;
    GtkWidget* m_page;
    PageWait* m_wait;
    bool m_embedded = false;
};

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
    const QStringList elements = ContactLookup::elements(arguments);
    if (elements.isEmpty())
        return false;
    QContact contact;
    if (TypedAddress::isPhoneNumber(elements.first())) {
        // A number typed into the task: the page of the contact who has it, else a page
        // of the number alone.
        const QString number = elements.first();
        qDebug() << "Phone number typed:" << number;
        QContactDetailFilter hasNumber;
        hasNumber.setDetailDefinitionName(QContactPhoneNumber::DefinitionName, QContactPhoneNumber::FieldNumber);
        hasNumber.setValue(number);
        if (!m_lookup.findFirst(hasNumber, &contact)) {
            QContactPhoneNumber detail;
            detail.setNumber(number);
            contact.saveDetail(detail);
            contact.setDisplayLabel(number);
        }
        return ossoStarter(contact);
    }
    if (!m_lookup.findReference(elements.first(), &contact))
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
    const ContactPageLibrary* gtk = ContactPageLibrary::get();
    if (!gtk || !gtk->gtkReady()) {
        qWarning() << "The contact page cannot be shown: GTK is not available";
        return false;
    }
    OssoABookContact* abookContact = gtk->contactFromVcard(nullptr, vcard.constData());
    if (!abookContact) {
        qWarning() << "Cannot create Osso Abook contact";
        return false;
    }
    GtkWidget* starter = gtk->contactPage(nullptr, abookContact);
    // The page holds its own reference to the contact.
    gtk->unref(abookContact);
    if (!starter) {
        qWarning() << "Cannot create the contact page";
        return false;
    }
    GtkWidget* window = gtk->newWindow();
    if (!window) {
        qWarning() << "Cannot create the contact page's window";
        gtk->destroy(starter);
        return false;
    }
    gtk->put(window, starter);
    PageWait wait;
    std::unique_ptr<PageHolder> holder = PageHolder::forPage(gtk, window, &wait);
    gtk->show(window);

    // The task's action is the call, not the page: it succeeds only once the user has
    // placed the call from the page, which then closes.
    gtk->ref(window);
    const unsigned long handler = gtk->onDestroy(window, pageGone, &wait);
    if (!wait.gone)
        wait.loop.exec();
    gtk->forget(window, handler);
    // GTK speaks to the X server over a connection of its own: what it still holds for the
    // page's window reaches the server before the holder, and the page's window with it,
    // goes; a request for a window gone would be an X error, which ends the program.
    gtk->flush();
    holder.reset();
    const bool placed = gtk->callPlaced(window);
    gtk->unref(window);
    if (!placed) {
        // The page showed why a call failed, or the user left it: nothing more to say.
        qDebug() << "The contact page was left without a call";
        if (PluginHostInterface* host = pluginHost(this))
            host->reasonShown();
    }
    return placed;
}
