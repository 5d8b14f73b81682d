/*
 * Names settings keys that have exactly one slash each, which is as deep as writeCryptoXml stores:
 * "Banner/Queue" becomes key Queue in section Banner, while a key of three parts is dropped with a
 * warning.
 */
#ifndef BANNERADFRAMEWORK_CONFIGKEYS_H
#define BANNERADFRAMEWORK_CONFIGKEYS_H

#include <QString>

// Key names of the framework's settings stores.
namespace BannerAdFramework {

inline const QString QueueKey = QStringLiteral("Banner/Queue");
inline const QString SizesKey = QStringLiteral("Banner/Sizes");
inline const QString QueueDownloadDateKey = QStringLiteral("Banner/QueueDownloadDate");
inline const QString LastShownAdIdKey = QStringLiteral("Banner/LastShownAdId");
inline const QString QueueRunDaysKey = QStringLiteral("Banner/QueueRunDays");
inline const QString QueueRoundsKey = QStringLiteral("Banner/QueueRounds");
inline const QString QueuePositionKey = QStringLiteral("Banner/QueuePosition");

} // namespace BannerAdFramework

#endif
