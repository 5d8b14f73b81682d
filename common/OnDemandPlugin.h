#ifndef ONDEMANDPLUGIN_H
#define ONDEMANDPLUGIN_H

#include <QString>

class QObject;

// A plug-in of the programs' own that carries a heavy library (the web engine, QML, the
// media frameworks, the alarm sound's player), loaded from Paths::libraryDir() on its
// first use rather than at start-up. Each file is tried once: a file that cannot be loaded is logged once and gives
// nullptr from then on. GUI thread only.
class OnDemandPlugin
{
public:
    // The plug-in's root object; nullptr when the file cannot be loaded.
    static QObject* instance(const QString& fileName);
};

#endif
