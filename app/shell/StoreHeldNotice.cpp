/*
 * Builds and shows message boxes that can come up before the program's own screens. Each box is
 * described as a Dialogs::Request, turned into a QMessageBox without a parent, and made only after
 * prepareLook() has put font and palette in place. The two waiting notes differ in who keeps them
 * alive on screen: showWaiting() paints its note itself, while newBusyNote() leaves showing and
 * event handling to a caller with a running loop.
 */
#include "StoreHeldNotice.h"

#include "ThemeFont.h"
#include "ThemePalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QWindow>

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

const char* const StoreHeldNotice::WaitingTitle = "Waiting for Tavix";

std::unique_ptr<QMessageBox> StoreHeldNotice::showWaiting()
{
    prepareLook();
    Dialogs::Request note;
    note.title = QString::fromLatin1(WaitingTitle);
    note.text = QObject::tr("Tavix is already running. Waiting for it to answer...");
    note.buttons = QMessageBox::NoButton;
    std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(nullptr, note);
    // Nothing to answer: it goes by itself (a box with no buttons would get an OK).
    box->setStandardButtons(QMessageBox::NoButton);
    box->show();
    // Mapped and painted before the wait blocks: the X server keeps showing what was painted,
    // and a window not yet exposed when the wait starts would never be painted at all.
    QElapsedTimer exposing;
    exposing.start();
    // Ends at the first exposure or after ExposeWithinMs, so a desktop that never exposes the
    // window delays the start by about a second. User input stays queued meanwhile.
    while (exposing.elapsed() < ExposeWithinMs && !(box->windowHandle() && box->windowHandle()->isExposed())) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QApplication::sync();
    }
    // repaint() draws at once instead of queueing a paint event that the blocked loop would not
    // deliver.
    box->repaint();
    QApplication::sync();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return box;
}

const char* const StoreHeldNotice::BusyTitle = "Waiting for the task store";

std::unique_ptr<QMessageBox> StoreHeldNotice::newBusyNote()
{
    prepareLook();
    Dialogs::Request note;
    note.title = QString::fromLatin1(BusyTitle);
    note.text = QObject::tr("Another program is using Tavix's task store. Tavix opens your tasks as soon as it "
                            "lets go.");
    note.buttons = QMessageBox::Close;
    std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(nullptr, note);
    // Only the label changes: the button keeps its Close role, so Escape still ends the box.
    box->button(QMessageBox::Close)->setText(QObject::tr("Quit"));
    return box;
}

void StoreHeldNotice::prepareLook()
{
    ThemeFont::install();
    ThemePalette::install();
}
