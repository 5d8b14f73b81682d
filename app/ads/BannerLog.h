#ifndef BANNERADFRAMEWORK_BANNERLOG_H
#define BANNERADFRAMEWORK_BANNERLOG_H

#include <QDebug>

// The framework's log lines: Qt warnings that start with a tag, "[Banner: WARN]" for
// conditions the framework recovers from, "[Banner: CRIT]" for failures.
namespace BannerAdFramework {

inline QDebug bannerWarning()
{
    return QMessageLogger().warning() << "[Banner: WARN]";
}

inline QDebug bannerCritical()
{
    return QMessageLogger().warning() << "[Banner: CRIT]";
}

} // namespace BannerAdFramework

#endif
