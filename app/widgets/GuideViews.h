#ifndef TAVIX_GUIDEVIEWS_H
#define TAVIX_GUIDEVIEWS_H

class GuideViewFactory;

// The plug-in that makes the help guides' QML views (libtavix-guideview.so), loaded when
// a guide is first shown.
class GuideViews
{
public:
    static const char* const PluginFile;

    // nullptr (logged once) when the plug-in cannot be loaded.
    static GuideViewFactory* factory();
};

#endif
