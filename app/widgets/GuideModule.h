#ifndef TAVIX_GUIDEMODULE_H
#define TAVIX_GUIDEMODULE_H

#include <QString>

// The help guides compiled into the program: the QML modules WhatsThisGuide and
// TavixGuide and the pages of every screen, under ":/guide/".
class GuideModule
{
public:
    // Registers the compiled-in guide files; safe to call again. The QML type
    // GestureSimulator comes with GuideViews' plug-in.
    static void initialise();

    // The folder to add to a QML engine's import paths.
    static QString importPath();

    // The URL of a screen's page ("main-lite.qml" -> "qrc:/guide/screens/main-lite.qml").
    static QString pageUrl(const QString& fileName);
};

#endif
