#include "StoreHeldNotice.h"

#include "ThemeFont.h"
#include "ThemePalette.h"

#include <QObject>

Dialogs::Request StoreHeldNotice::request(int closeAfterMs)
{
    Dialogs::Request notice;
    notice.kind = Dialogs::Critical;
    notice.title = QStringLiteral("Tavix");
    notice.text = QObject::tr("Tavix is already running but does not answer. Close it and start Tavix again.");
    notice.closeAfterMs = closeAfterMs;
    return notice;
}

std::unique_ptr<QMessageBox> StoreHeldNotice::newBox(int closeAfterMs)
{
    prepareLook();
    return Dialogs::newMessageBox(nullptr, request(closeAfterMs));
}

void StoreHeldNotice::show(int closeAfterMs)
{
    prepareLook();
    Dialogs::messageBox(nullptr, request(closeAfterMs));
}

void StoreHeldNotice::prepareLook()
{
    ThemeFont::install();
    ThemePalette::install();
}
