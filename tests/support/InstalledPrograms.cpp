/*
 * Runs "cmake --install" on a finished build, with the object's temporary folder as the root, and
 * then builds paths below that root. The path methods don't check that anything exists, so
 * install() has to succeed before they are of use.
 */
#include "InstalledPrograms.h"

#include <QProcess>

namespace {

const int InstallTimeoutMs = 120000;

} // namespace

bool InstalledPrograms::install()
{
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DESTDIR goes in front of the prefix, so what is meant for /usr/bin lands in usr/bin below
    // the scratch folder.
    environment.insert(QStringLiteral("DESTDIR"), m_destination.path());
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), qEnvironmentVariable("TAVIX_BUILD_DIR"),
                                            QStringLiteral("--prefix"), QStringLiteral("/usr")});
    const bool done = install.waitForFinished(InstallTimeoutMs);
    m_error = QString::fromLocal8Bit(install.readAll());
    // done has to be tested too: a process that never started or still runs reports a normal exit
    // with code 0.
    return done && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

QString InstalledPrograms::program(const QString& name) const
{
    return m_destination.filePath(QStringLiteral("usr/bin/") + name);
}

QString InstalledPrograms::shareDir() const
{
    return m_destination.filePath(QStringLiteral("usr/share"));
}

QProcessEnvironment InstalledPrograms::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVIX_SHARE_DIR"), shareDir());
    environment.insert(QStringLiteral("TAVIX_BIN_DIR"), m_destination.filePath(QStringLiteral("usr/bin")));
    return environment;
}
