/*
 * Asks OnDemandPlugin for the instance by file name; one of another type casts to null.
 */
#include "GuideViews.h"

#include "GuideViewFactory.h"
#include "OnDemandPlugin.h"

const char* const GuideViews::PluginFile = "libtavix-guideview.so";

GuideViewFactory* GuideViews::factory()
{
    return qobject_cast<GuideViewFactory*>(OnDemandPlugin::instance(QString::fromLatin1(PluginFile)));
}
