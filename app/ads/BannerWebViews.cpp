/*
 * Gets the view factory from its plug-in and builds a view in two steps, widget then network
 * access, so a caller receives it only after NetworkAccessManager::attachTo has run.
 */
#include "BannerWebViews.h"

#include "BannerWebViewFactory.h"
#include "NetworkAccessManager.h"
#include "OnDemandPlugin.h"

namespace BannerAdFramework {

const char* const BannerWebViews::PluginFile = "libtavix-webbanner.so";

BannerWebViewFactory* BannerWebViews::factory()
{
    return qobject_cast<BannerWebViewFactory*>(OnDemandPlugin::instance(QString::fromLatin1(PluginFile)));
}

QWidget* BannerWebViews::create(QWidget* parent)
{
    BannerWebViewFactory* views = factory();
    if (!views)
        return nullptr;
    QWidget* view = views->createView(parent);
    NetworkAccessManager::attachTo(view);
    return view;
}

} // namespace BannerAdFramework
