#ifndef BANNERADFRAMEWORK_BANNERWEBVIEWS_H
#define BANNERADFRAMEWORK_BANNERWEBVIEWS_H

class QWidget;

namespace BannerAdFramework {

class BannerWebViewFactory;

// The plug-in that makes the framework's web views (libtavix-webbanner.so), loaded on the
// first served banner.
class BannerWebViews
{
public:
    static const char* const PluginFile;

    // nullptr (logged once) when the plug-in cannot be loaded.
    static BannerWebViewFactory* factory();
    // A new web view whose page loads through a NetworkAccessManager of its own, with
    // everything off that banners must not use; nullptr without the plug-in.
    static QWidget* create(QWidget* parent = nullptr);
};

} // namespace BannerAdFramework

#endif
