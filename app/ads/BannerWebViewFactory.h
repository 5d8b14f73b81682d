#ifndef BANNERADFRAMEWORK_BANNERWEBVIEWFACTORY_H
#define BANNERADFRAMEWORK_BANNERWEBVIEWFACTORY_H

#include <QtPlugin>

class QNetworkAccessManager;
class QString;
class QWidget;

namespace BannerAdFramework {

// The web views that render served banners, made by a plug-in of their own so that the
// program loads the web engine only when a served banner first needs one (the built-in
// banners need none). Each view is a plain QWidget to its callers; it emits
// loadFinished(bool) when a page has loaded.
class BannerWebViewFactory
{
public:
    virtual ~BannerWebViewFactory() = default;

    virtual QWidget* createView(QWidget* parent) = 0;
    // The view's page loads through manager (which becomes the page's child) from now on, and plug-ins, Java, local file
    // access, local storage and windows opened by scripts are off; scripts start off.
    virtual void attach(QWidget* view, QNetworkAccessManager* manager) = 0;
    // For a view shown in the banner strip: transparent, without scroll bars, and links
    // left to the strip.
    virtual void prepareForStrip(QWidget* view) = 0;
    // Shows the markup with an empty base address, scripts on only when asked.
    virtual void load(QWidget* view, const QString& html, bool scripts) = 0;
    virtual void stop(QWidget* view) = 0;
};

} // namespace BannerAdFramework

#define BannerAdFramework_BannerWebViewFactory_iid "com.dravmoor.Tavix.BannerWebViewFactory/1.0"
Q_DECLARE_INTERFACE(BannerAdFramework::BannerWebViewFactory, BannerAdFramework_BannerWebViewFactory_iid)

#endif
