#include "AdTestEnvironment.h"

#include "BannerAdLogger.h"
#include "BannerConfig.h"
#include "Crypto.h"
#include "DeviceNetwork.h"
#include "FrameworkSettings.h"
#include "OfflineMode.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

using namespace BannerAdFramework;

const QByteArray AdTestEnvironment::PassPhrase = QByteArrayLiteral("0123456789abcdef0123456789ABCDEF");
const QByteArray AdTestEnvironment::Salt = QByteArrayLiteral("wbkuq47h");

AdTestEnvironment::AdTestEnvironment(bool caTrusted)
    : server(pki)
{
    server.start();
    QDir().mkpath(Tavix::Paths::userDataDir());
    Crypto cipher(PassPhrase, Salt);
    const QByteArray caData = caTrusted ? cipher.encrypt(pki.caCertificatePem()).toBase64() : QByteArray();
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    settings.setValue(QStringLiteral("BannerAds/CaCertificateData"), QString::fromLatin1(caData));
    settings.setValue(QStringLiteral("BannerAds/Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("BannerAds/Port"), server.port());
    settings.sync();
    FrameworkSettings::reload();
    Crypto::instance(PassPhrase, Salt);
    writeClientCredentials();
    Tavix::DeviceNetwork::setOverride(Tavix::DeviceNetwork::Override::Online);
}

void AdTestEnvironment::setBannerSetting(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    settings.setValue(QStringLiteral("BannerAds/") + key, value);
    settings.sync();
    FrameworkSettings::reload();
}

QString AdTestEnvironment::dataFile(const QString& name)
{
    return QDir(Tavix::Paths::userDataDir()).filePath(name);
}

bool AdTestEnvironment::writeClientCredentials() const
{
    return pki.writeClientCredentials(Tavix::Paths::userDataDir());
}

void AdTestEnvironment::removeClientCredentials()
{
    QFile::remove(dataFile(QStringLiteral("private.key")));
    QFile::remove(dataFile(QStringLiteral("host.crt")));
}

QStringList AdTestEnvironment::loggedEvents()
{
    QStringList events;
    const QStringList records = BannerAdLogger::instance()->readRecords();
    for (const QString& record : records) {
        const QStringList fields = record.split(QLatin1Char(','));
        events << fields.value(0) + QLatin1Char(' ') + fields.value(2);
    }
    return events;
}

void AdTestEnvironment::storeQueue(const BannerAdRecipeList& recipes)
{
    Config* config = Config::instance();
    config->load();
    config->writeQueueRecipes(recipes);
    config->queuePosition = 0;
    config->queueRounds = 0;
    config->queueRunDays = 0;
    config->queueDownloadDate = QDateTime::currentDateTimeUtc();
    config->save();
}

bool AdTestEnvironment::goOnline()
{
    OfflineMode* watch = OfflineMode::instance();
    watch->stop();
    Tavix::DeviceNetwork::setOverride(Tavix::DeviceNetwork::Override::Online);
    if (watch->isOnline())
        return true;
    QSignalSpy online(watch, &OfflineMode::onlineModeStarted);
    // A probe goes out on every tenth tick.
    for (int tick = 0; tick < 10 && online.isEmpty(); ++tick)
        QMetaObject::invokeMethod(watch, "timerTick");
    return watch->isOnline() || online.wait(5000);
}

void AdTestEnvironment::goOffline()
{
    OfflineMode* watch = OfflineMode::instance();
    watch->stop();
    Tavix::DeviceNetwork::setOverride(Tavix::DeviceNetwork::Override::Offline);
    QMetaObject::invokeMethod(watch, "timerTick");
}
