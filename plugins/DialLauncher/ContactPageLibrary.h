#ifndef CONTACTPAGELIBRARY_H
#define CONTACTPAGELIBRARY_H

// The GTK side is plain C and brings no Qt names with it.
#include "OssoAbook.h"

// The contact page's library (the address book's page in GTK 2), loaded when the first page
// opens rather than with the plug-in: the program loads its plug-ins at start, and GTK with
// the libraries it brings would take their memory in every program that shows no page.
// Found where the plug-in finds its other libraries (its run path). GUI thread only.
struct ContactPageLibrary
{
    // The library's functions, each set; null when the library cannot be loaded, which is
    // logged once.
    static const ContactPageLibrary* get();

    decltype(&tavix_abook_gtk_ready) gtkReady = nullptr;
    decltype(&osso_abook_contact_new_from_vcard) contactFromVcard = nullptr;
    decltype(&osso_abook_touch_contact_starter_new_with_contact) contactPage = nullptr;
    decltype(&hildon_stackable_window_new) newWindow = nullptr;
    decltype(&tavix_abook_embed) embed = nullptr;
    decltype(&tavix_abook_resize) resize = nullptr;
    decltype(&tavix_abook_call_placed) callPlaced = nullptr;
    decltype(&tavix_abook_ref) ref = nullptr;
    decltype(&tavix_abook_unref) unref = nullptr;
    decltype(&tavix_abook_destroy) destroy = nullptr;
    decltype(&tavix_abook_put) put = nullptr;
    decltype(&tavix_abook_show) show = nullptr;
    decltype(&tavix_abook_on_destroy) onDestroy = nullptr;
    decltype(&tavix_abook_forget) forget = nullptr;
    decltype(&tavix_abook_flush) flush = nullptr;
};

#endif
