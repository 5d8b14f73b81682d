#ifndef TAVIX_GUIDEVIEWFACTORY_H
#define TAVIX_GUIDEVIEWFACTORY_H

#include <QtPlugin>

class QObject;
class QString;
class QUrl;
class QWidget;

// The views that play the QML help guides, made by a plug-in of their own so that the
// program loads the QML engine only when a guide is first shown. Loading the plug-in
// makes the type GestureSimulator 0.1 known to QML.
class GuideViewFactory
{
public:
    virtual ~GuideViewFactory() = default;

    // A transparent view that lets input through, whose page fills it, with the guide
    // modules under importPath.
    virtual QWidget* createView(const QString& importPath) = 0;
    // Loads the page into the view: its root object, or nullptr with the view's errors in
    // *errors.
    virtual QObject* load(QWidget* view, const QUrl& page, QString* errors) = 0;
    // The root object of the page the view shows; nullptr for none.
    virtual QObject* rootObject(QWidget* view) = 0;
    // Renders the page's frame as it stands now, for the view's next paint, rather than
    // when the view's own frame timer fires.
    virtual void renderFrame(QWidget* view) = 0;
};

#define GuideViewFactory_iid "com.dravmoor.Tavix.GuideViewFactory/1.0"
Q_DECLARE_INTERFACE(GuideViewFactory, GuideViewFactory_iid)

#endif
