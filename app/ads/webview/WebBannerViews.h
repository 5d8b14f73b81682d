/*
 * Declares the plug-in class that creates QtWebKit views for banners and works on them through
 * plain QWidget pointers, so its callers need no QtWebKit types.
 */
#ifndef BANNERADFRAMEWORK_WEBBANNERVIEWS_H
#define BANNERADFRAMEWORK_WEBBANNERVIEWS_H

#include "BannerWebViewFactory.h"

#include <QObject>

namespace BannerAdFramework {

// The banner web views on QtWebKit: the plug-in libtavix-webbanner.so.
class WebBannerViews : public QObject, public BannerWebViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BannerAdFramework_BannerWebViewFactory_iid)
    Q_INTERFACES(BannerAdFramework::BannerWebViewFactory)

public:
    QWidget* createView(QWidget* parent) override;
    // Takes manager over for a QWebView: it becomes a child of the view's page.
    void attach(QWidget* view, QNetworkAccessManager* manager) override;
    void prepareForStrip(QWidget* view) override;
    void load(QWidget* view, const QString& html, bool scripts) override;
    void stop(QWidget* view) override;
};

} // namespace BannerAdFramework

#endif
