#ifndef BANNERADFRAMEWORK_WEBADDRESS_H
#define BANNERADFRAMEWORK_WEBADDRESS_H

#include <QUrl>

namespace BannerAdFramework {

// Addresses from the ad server open in the browser only when they are http or https
// addresses with a host; anything else (file, javascript, an empty address, a scheme a
// handler of the desktop might take) is logged and left alone.
bool isWebAddress(const QUrl& url);
// Hands url to the desktop's browser; false, with a warning, when it is no web address.
bool openWebAddress(const QUrl& url);

} // namespace BannerAdFramework

#endif
