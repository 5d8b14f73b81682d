/*
 * Filters repeated lines through a mutex-guarded set per path.
 */
#include "PathLog.h"

namespace Tavix {

bool PathLog::firstTime(const QString& path, const QString& line)
{
    QMutexLocker locker(&m_mutex);
    // An unseen path gets an empty set here.
    QSet<QString>& lines = m_logged[path];
    if (lines.contains(line))
        return false;
    lines.insert(line);
    return true;
}

void PathLog::forget(const QString& path)
{
    QMutexLocker locker(&m_mutex);
    // An unknown path changes nothing.
    m_logged.remove(path);
}

} // namespace Tavix
