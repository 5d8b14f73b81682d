#ifndef BANNERADFRAMEWORK_BANNERMARKUP_H
#define BANNERADFRAMEWORK_BANNERMARKUP_H

#include <QString>

class QWidget;

namespace BannerAdFramework {

// Banner markup as the framework's web views (BannerWebViews) take it: with an empty base
// address, and with scripts only when the markup has some.
class BannerMarkup
{
public:
    // Whether the markup runs scripts: a script element, an event handler attribute or a
    // "javascript:" address.
    static bool needsScript(const QString& html);
    static void load(QWidget* view, const QString& html);
};

} // namespace BannerAdFramework

#endif
