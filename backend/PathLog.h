#ifndef TAVIX_PATHLOG_H
#define TAVIX_PATHLOG_H

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

namespace Tavix {

// The lines already logged about each file, so that what keeps a file from use is logged
// once while it lasts and not at every look, and again once the file was found sound in
// between. Any thread may call.
class PathLog
{
public:
    // Whether line has not been logged about path yet; it counts as logged from now on.
    bool firstTime(const QString& path, const QString& line);
    // The file at path is sound again: whatever comes next is logged.
    void forget(const QString& path);

private:
    QMutex m_mutex;
    QHash<QString, QSet<QString>> m_logged;
};

} // namespace Tavix

#endif
