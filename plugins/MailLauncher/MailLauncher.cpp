#include "MailLauncher.h"
#include "DesktopMail.h"
#include "PluginHostInterface.h"

#include <QMessageBox>
#include <QUrl>

using namespace QtMobility;

namespace {
// The mail application answers at once; a silent one must not freeze the screen for long.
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

QString MailLauncher::mailUrl(const QString& address)
{
    for (const QChar c : address) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    // The characters an address may keep in a mailto URL; "%", "?", "&", "#", blanks and
    // everything beyond ASCII are encoded.
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "!$'()*+,;:=@"));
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

bool MailLauncher::execute(QVariant arguments)
{
    QContact contact;
    if (!m_lookup.find(arguments, &contact))
        return false;
    const QContactEmailAddress email = contact.detail(QContactEmailAddress::DefinitionName);
    if (email.isEmpty()) {
        tellUser(QStringLiteral("Unable to execute"), QStringLiteral("No e-mail address set for this contact."));
        return false;
    }
    const QString address = email.value(QContactEmailAddress::FieldEmailAddress);
    qDebug() << "E-mail address:" << address;
    const QString url = mailUrl(address);
    if (url.isEmpty()) {
        qWarning() << "E-mail address holds control characters:" << address;
        return false;
    }
    if (!DesktopMail::serviceAvailable()) {
        qDebug() << "No mail service on the system bus; handing" << url << "to the desktop";
        return DesktopMail::openMailUrl(url);
    }
    QString errorName;
    QString errorMessage;
    if (!DesktopMail::sendToService(url, mailServiceTimeoutMs, &errorName, &errorMessage)) {
        qWarning() << "The mail service did not start the message:" << errorName << errorMessage;
        return false;
    }
    return true;
}
