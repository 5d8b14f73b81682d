#include "MailLauncher.h"
#include "DesktopMail.h"
#include "PluginHostInterface.h"
#include "TypedAddress.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrl>

using namespace QtMobility;

namespace {
// The mail application and the desktop's opener answer at once; a silent one must not
// freeze the screen for long.
const int mailServiceTimeoutMs = 5000;
} // namespace

MailLauncher::MailLauncher()
{
    identity.name = QStringLiteral("Qt Mobility Mail Launcher");
    identity.version = QStringLiteral("1.0");
    identity.author = QStringLiteral("Tavix developers");
    identity.typeId = 0;
    identity.action = QStringLiteral("Mail to");
    identity.requiredFieldTypes = {1};
    identity.reserved = 0;
    identity.prefetchSize = 0;
}

QString MailLauncher::mailUrl(const QStringList& addresses)
{
    QStringList encoded;
    for (const QString& address : addresses) {
        for (const QChar c : address) {
            if (c.category() == QChar::Other_Control)
                return QString();
        }
        // The characters an address may keep in a mailto URL; "%", "?", "&", "#", the comma
        // that separates addressees, blanks and everything beyond ASCII are encoded.
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(address, "!$'()*+;:=@"));
    }
    return QStringLiteral("mailto:") + encoded.join(QLatin1Char(','));
}

void MailLauncher::tellUser(const QString& title, const QString& text)
{
    // The program's own box where the program hands itself over; elsewhere a plain box of
    // words and an Ok button, without the platform's stock picture of a light desktop.
    if (PluginHostInterface* host = pluginHost(this)) {
        host->information(nullptr, title, text, QMessageBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

bool MailLauncher::addressesOf(const QVariant& arguments, QStringList* addresses)
{
    const QStringList elements = ContactLookup::elements(arguments);
    if (elements.isEmpty())
        return false;
    for (const QString& element : elements) {
        // An address typed into the task in place of a contact.
        if (TypedAddress::isEmailAddress(element)) {
            qDebug() << "E-mail address typed:" << element;
            addresses->append(element);
            continue;
        }
        QContact contact;
        if (!m_lookup.findReference(element, &contact))
            return false;
        const QContactEmailAddress email = contact.detail(QContactEmailAddress::DefinitionName);
        if (email.isEmpty()) {
            const QString name = contact.displayLabel();
            tellUser(QStringLiteral("Unable to execute"),
                     elements.size() == 1 || name.isEmpty()
                         ? QStringLiteral("No e-mail address set for this contact.")
                         : QStringLiteral("No e-mail address set for %1.").arg(name));
            return false;
        }
        const QString address = email.value(QContactEmailAddress::FieldEmailAddress);
        qDebug() << "E-mail address:" << address;
        addresses->append(address);
    }
    return true;
}

bool MailLauncher::startMessage(const QString& url, const QStringList& addresses)
{
    const QString title = QStringLiteral("Unable to execute");
    const QString failure = QStringLiteral("No mail program could start the message to %1.")
                                .arg(addresses.join(QStringLiteral(", ")));
    QString reason;
    if (DesktopMail::serviceAvailable()) {
        QString errorName;
        if (DesktopMail::sendToService(url, mailServiceTimeoutMs, &errorName, &reason))
            return true;
        qWarning() << "The mail service did not start the message:" << errorName << reason;
        tellUser(title, failure);
        return false;
    }
    qDebug() << "No mail service on the system bus; handing" << url << "to the desktop";
    PluginHostInterface* host = pluginHost(this);
    if (QObject* receiver = host ? host->laterOutcome() : nullptr) {
        // The program goes on while the opener answers; its answer goes to the receiver,
        // while the receiver is there.
        const QPointer<QObject> outcome(receiver);
        DesktopMail::openMailUrl(url, mailServiceTimeoutMs, receiver,
                                 [outcome, title, failure](bool opened, const QString& why) {
                                     auto* told = qobject_cast<StarterOutcomeInterface*>(outcome.data());
                                     if (!told)
                                         return;
                                     if (opened) {
                                         told->started();
                                         return;
                                     }
                                     qWarning() << "The desktop did not start the message:" << why;
                                     told->failed(title, failure);
                                 });
        return true;
    }
    if (DesktopMail::openMailUrl(url, mailServiceTimeoutMs, &reason))
        return true;
    qWarning() << "The desktop did not start the message:" << reason;
    tellUser(title, failure);
    return false;
}

bool MailLauncher::execute(QVariant arguments)
{
    QStringList addresses;
    if (!addressesOf(arguments, &addresses))
        return false;
    const QString url = mailUrl(addresses);
    if (url.isEmpty()) {
        qWarning() << "E-mail address holds control characters:" << addresses;
        return false;
    }
    return startMessage(url, addresses);
}
