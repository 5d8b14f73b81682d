/*
 * Registers the compiled-in guide resource once per process and builds the paths under which its
 * files are found.
 */
#include "GuideModule.h"

void GuideModule::initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(guide);
}

QString GuideModule::importPath()
{
    return QStringLiteral(":/guide/");
}

QString GuideModule::pageUrl(const QString& fileName)
{
    return QStringLiteral("qrc:/guide/screens/") + fileName;
}
