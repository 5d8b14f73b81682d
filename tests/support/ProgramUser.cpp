#include "ProgramUser.h"

#include "InstalledPrograms.h"

#include <QDir>
#include <QSettings>

ProgramUser::ProgramUser()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("home/.tavix"));
    root.mkpath(QStringLiteral("config/Dravmoor"));
    root.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("FirstStart"), false);
}

QString ProgramUser::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

QString ProgramUser::settingsFile() const
{
    return m_dir.filePath(QStringLiteral("config/Dravmoor/Tavix.conf"));
}

QString ProgramUser::runtime() const
{
    return m_dir.filePath(QStringLiteral("runtime"));
}

QString ProgramUser::store() const
{
    return m_dir.filePath(QStringLiteral("home/.tavix/tavix_db.sqlite"));
}

QString ProgramUser::socket() const
{
    return runtime() + QStringLiteral("/TavixLocalService");
}

QString ProgramUser::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QProcessEnvironment ProgramUser::environment(const InstalledPrograms& programs) const
{
    QProcessEnvironment environment = programs.environment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // Bare socket names land in the temporary folder: keep them in the runtime one too.
    environment.insert(QStringLiteral("TMPDIR"), runtime());
    return environment;
}
