#ifndef TAVIX_STOREHELDNOTICE_H
#define TAVIX_STOREHELDNOTICE_H

#include "Dialogs.h"

#include <QMessageBox>

#include <memory>

// The box that tells the user that another Tavix holds the task store and does not answer,
// the note that says Tavix waits for it meanwhile, and the note that Tavix waits for
// another program that holds the store's file.
// It shows before any screen of the program is made: it puts the theme's font and colours
// in place itself, so that its words are as large as every other box's.
class StoreHeldNotice
{
public:
    // What it says; it closes itself after closeAfterMs, as if OK was pressed.
    static Dialogs::Request request(int closeAfterMs);
    // The box as it shows, not yet shown (screenshots show it without its loop).
    static std::unique_ptr<QMessageBox> newBox(int closeAfterMs);
    // Shows it until the user closes it or closeAfterMs have passed.
    static void show(int closeAfterMs);

    // The note shown while Tavix waits for the one that holds the store, titled
    // WaitingTitle, without buttons; it goes with the object returned. It is painted before
    // this returns: the wait gives the event loop no turn.
    static const char* const WaitingTitle;
    // The longest wait for the note to be exposed, so that it can be painted.
    static constexpr int ExposeWithinMs = 1000;
    static std::unique_ptr<QMessageBox> showWaiting();

    // The note shown while another program (a tool, a sync) holds the store's file locked:
    // titled BusyTitle, it says that Tavix opens the tasks once the file is free, with a
    // button Quit (the box's Close button) for a user who does not want to wait. Not yet
    // shown.
    static const char* const BusyTitle;
    static std::unique_ptr<QMessageBox> newBusyNote();

private:
    static void prepareLook();
};

#endif
