#include "ServiceSettings.h"

#include "Paths.h"
#include "ReadableSettings.h"
#include "SettingsReader.h"
#include "TavixLog.h"

const QString ServiceSettings::EnableDaemonKey = QStringLiteral("EnableDaemon");

ServiceSettings::ServiceSettings(QObject* parent)
    : QObject(parent)
{
    sync();
}

ServiceSettings::~ServiceSettings() = default;

void ServiceSettings::sync()
{
    settings = std::make_unique<ReadableSettings>(Tavix::Paths::settingsFile());
    const QString problem = settings->problem();
    if (problem.isEmpty()) {
        reported.clear();
        return;
    }
    if (settings->check().digest() != reported) {
        reported = settings->check().digest();
        tError() << qPrintable(problem);
    }
}

bool ServiceSettings::flag(const QString& key, bool fallback) const
{
    return SettingsReader(settings->settings(), false).flag(key, fallback);
}

int ServiceSettings::number(const QString& key, int fallback) const
{
    return SettingsReader(settings->settings(), false).number(key, fallback);
}

QList<QVariant> ServiceSettings::numbers(const QString& key, const QList<QVariant>& fallback) const
{
    return SettingsReader(settings->settings(), false).numbers(key, fallback);
}

QString ServiceSettings::text(const QString& key, const QString& fallback) const
{
    return SettingsReader(settings->settings(), false).text(key, fallback);
}
