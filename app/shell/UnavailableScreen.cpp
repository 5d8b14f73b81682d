/*
 * Puts the screen's name in the log only; the user gets one fixed, translated note for every
 * screen.
 */
#include "UnavailableScreen.h"

#include "TavixLog.h"
#include "UiUtilities.h"

#include <QCoreApplication>

namespace UnavailableScreen {

void show(const QString& screenName)
{
    tInfo() << "Screen not available yet:" << qPrintable(screenName);
    showInfoprint(QCoreApplication::translate("SummaryMainWindow", "This part of Tavix is not available yet."));
}

} // namespace UnavailableScreen
