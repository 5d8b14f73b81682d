#include "Screenshots.h"

#include <QDir>

QString Screenshots::path(const QString& fileName)
{
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}
