#include "ServiceSettings.h"

#include "SettingsFileCheck.h"
#include "SettingsReader.h"
#include "TavixLog.h"

#include <QSettings>

const QString ServiceSettings::EnableDaemonKey = QStringLiteral("EnableDaemon");

ServiceSettings::ServiceSettings(QObject* parent)
    : QObject(parent)
    , settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dravmoor"),
                             QStringLiteral("Tavix"), this))
{
    sync();
}

ServiceSettings::~ServiceSettings() = default;

void ServiceSettings::sync()
{
    const QString path = settings->fileName();
    const SettingsFileCheck check(path);
    usable = !check.isHostile();
    if (usable) {
        reported.clear();
        settings->sync();
        return;
    }
    if (check.digest() != reported) {
        reported = check.digest();
        tError() << qPrintable(QStringLiteral("The settings file %1 is damaged (%2); the background service uses "
                                              "the defaults")
                                   .arg(path, check.hostileDetail()));
    }
}

bool ServiceSettings::flag(const QString& key, bool fallback) const
{
    return SettingsReader(usable ? settings : nullptr, false).flag(key, fallback);
}

int ServiceSettings::number(const QString& key, int fallback) const
{
    return SettingsReader(usable ? settings : nullptr, false).number(key, fallback);
}

QList<QVariant> ServiceSettings::numbers(const QString& key, const QList<QVariant>& fallback) const
{
    return SettingsReader(usable ? settings : nullptr, false).numbers(key, fallback);
}

QString ServiceSettings::text(const QString& key, const QString& fallback) const
{
    return SettingsReader(usable ? settings : nullptr, false).text(key, fallback);
}
