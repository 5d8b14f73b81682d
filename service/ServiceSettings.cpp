/*
 * Keeps the service's view of the settings file in step with the disk. Each read takes a stamp of
 * the file; a touch heard by the watch, or a call of sync(), compares a fresh stamp with it and
 * reads again only when they differ. The getters answer from the object made by the last read and
 * return the caller's fallback through SettingsReader.
 */
#include "ServiceSettings.h"

#include "Paths.h"
#include "ReadableSettings.h"
#include "SettingsReader.h"
#include "TavixLog.h"

#include "FileWatch.h"

#include <QFileInfo>

#include <sys/stat.h>

const QString ServiceSettings::EnableDaemonKey = QStringLiteral("EnableDaemon");

ServiceSettings::ServiceSettings(QObject* parent)
    : QObject(parent)
    , path(Tavix::Paths::settingsFile())
    , watcher(new FileWatch(this))
{
    connect(watcher, &FileWatch::changed, this, &ServiceSettings::fileTouched);
    // Comes before watch(), which adds the file only when the stamp taken here says that it
    // exists.
    read();
    watch();
}

ServiceSettings::~ServiceSettings() = default;

ServiceSettings::Version ServiceSettings::versionOf(const QString& path)
{
    Version version;
    struct stat info = {};
    // A file that cannot be looked at keeps the default stamp, so two looks at a missing file
    // compare equal and cause no new read.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return version;
    version.exists = true;
    version.size = qint64(info.st_size);
    // Whole nanoseconds, so that two writes within one second can differ: 2 s and 5 ns give
    // 2000000005.
    version.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    version.node = quint64(info.st_ino);
    return version;
}

void ServiceSettings::watch()
{
    // The folder tells of a file made, replaced or removed; the file of a write in place.
    const QString folder = QFileInfo(path).absolutePath();
    if (!watcher->watches(folder) && QFileInfo::exists(folder))
        watcher->addPath(folder);
    if (!watcher->watches(path) && readVersion.exists)
        watcher->addPath(path);
}

void ServiceSettings::fileTouched()
{
    // A replaced file is a new node: the watch went with the old one and is made again.
    if (!(versionOf(path) == readVersion)) {
        watcher->removePath(path);
        read();
        emit changed();
    }
    watch();
}

void ServiceSettings::sync()
{
    // Unlike fileTouched(), this emits no changed(); the caller sees new values by asking for
    // them.
    if (!(versionOf(path) == readVersion)) {
        read();
        watch();
    }
}

void ServiceSettings::read()
{
    // The stamp is taken before the file is read: a write in between leaves an older stamp, so the
    // next comparison differs and reads again.
    readVersion = versionOf(path);
    settings = std::make_unique<ReadableSettings>(path);
    const QString problem = settings->problem();
    if (problem.isEmpty()) {
        // Forgotten once the file is in order, so that the same bad content coming back later is
        // logged anew.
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
