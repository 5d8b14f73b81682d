#ifndef TAVIX_QUICKGUIDEVIEWS_H
#define TAVIX_QUICKGUIDEVIEWS_H

#include "GuideViewFactory.h"

#include <QObject>

// The guide views on QQuickWidget: the plug-in libtavix-guideview.so. The gesture
// simulator it registers with QML is the program's own class, which the program exports.
class QuickGuideViews : public QObject, public GuideViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID GuideViewFactory_iid)
    Q_INTERFACES(GuideViewFactory)

public:
    QuickGuideViews();

    QWidget* createView(const QString& importPath) override;
    QObject* load(QWidget* view, const QUrl& page, QString* errors) override;
    QObject* rootObject(QWidget* view) override;
    void renderFrame(QWidget* view) override;
};

#endif
