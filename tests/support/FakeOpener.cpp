/*
 * Puts a shell script named xdg-open first on this process's PATH, where programs started later
 * find it by name. The script appends its first argument to a file that opened() reads back, then
 * ends as the chosen behaviour asks; the destructor restores PATH.
 */
#include "FakeOpener.h"

#include <QFile>

FakeOpener::FakeOpener(Behaviour behaviour)
    : m_path(qgetenv("PATH"))
{
    if (behaviour != Missing) {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        QByteArray body = "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))) + "'\n";
        // A behaviour without a branch here adds nothing, so the script succeeds at once.
        if (behaviour == Fails)
            body += "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
        else if (behaviour == StaysRunning)
            body += "exec sleep 8\n";
        else if (behaviour == FailsLate)
            body += "sleep 4.5\nexit 3\n";
        else if (behaviour == SucceedsLate)
            body += "sleep 1.5\n";
        if (script.open(QIODevice::WriteOnly))
            script.write(body);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // For Missing, PATH holds just the empty directory, which hides an installed xdg-open too.
    // Otherwise the old PATH follows, as the script needs sleep.
    qputenv("PATH", behaviour == Missing ? QFile::encodeName(m_dir.path())
                                         : QFile::encodeName(m_dir.path()) + ':' + m_path);
}

FakeOpener::~FakeOpener()
{
    qputenv("PATH", m_path);
}

QStringList FakeOpener::opened() const
{
    QFile file(m_dir.filePath(QStringLiteral("opened")));
    // The file does not exist until the script first runs.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
