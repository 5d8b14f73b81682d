/*
 * Passes the backend's offline start on to its listeners as offlineMode(), while an online start
 * is taken without any signal.
 */
#include "BannerAdControl.h"

namespace BannerAdFramework {

BannerAdControl* BannerAdControl::instance()
{
    static BannerAdControl* control = new BannerAdControl;
    return control;
}

BannerAdControl::BannerAdControl()
    : QObject(nullptr)
{
}

BannerAdControl::~BannerAdControl() = default;

void BannerAdControl::offlineModeStarted()
{
    emit offlineMode();
}

void BannerAdControl::onlineModeStarted()
{
}

} // namespace BannerAdFramework
