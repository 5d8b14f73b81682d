/*
 * Loads the contact page's library at run time and fills one table of function pointers from it.
 * The first call of get runs load, which opens the library and has resolve look up each function
 * by name. Callers test the table for null once and can then use every member.
 */
#include "ContactPageLibrary.h"

#include <QDebug>

#include <dlfcn.h>

namespace {

const char LibraryFile[] = "libtavix-abook.so";

// Function is deduced from the table's member, so the address gets that member's declared type.
// dlsym checks no signature: a name paired with the wrong member would compile and fail only when
// called.
template<typename Function>
bool resolve(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!*function)
        qWarning() << "The contact page's library has no" << name;
    return *function != nullptr;
}

// Loads the library and takes every function, or gives null.
const ContactPageLibrary* load()
{
    // Called from this plug-in, so the plug-in's run path finds the file.
    void* library = ::dlopen(LibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qWarning() << "The contact page's library cannot be loaded:" << ::dlerror();
        return nullptr;
    }
    // Static because its address is handed out. The chain below stops at the first missing name,
    // so only that one is logged, and a partly filled table is never returned.
    static ContactPageLibrary functions;
    const bool complete = resolve(library, "tavix_abook_gtk_ready", &functions.gtkReady)
        && resolve(library, "osso_abook_contact_new_from_vcard", &functions.contactFromVcard)
        && resolve(library, "osso_abook_touch_contact_starter_new_with_contact", &functions.contactPage)
        && resolve(library, "hildon_stackable_window_new", &functions.newWindow)
        && resolve(library, "tavix_abook_embed", &functions.embed)
        && resolve(library, "tavix_abook_resize", &functions.resize)
        && resolve(library, "tavix_abook_call_placed", &functions.callPlaced)
        && resolve(library, "tavix_abook_ref", &functions.ref)
        && resolve(library, "tavix_abook_unref", &functions.unref)
        && resolve(library, "tavix_abook_destroy", &functions.destroy)
        && resolve(library, "tavix_abook_put", &functions.put)
        && resolve(library, "tavix_abook_show", &functions.show)
        && resolve(library, "tavix_abook_on_destroy", &functions.onDestroy)
        && resolve(library, "tavix_abook_forget", &functions.forget)
        && resolve(library, "tavix_abook_flush", &functions.flush);
    // GTK keeps its types and its X connection for the process's life: the library stays.
    return complete ? &functions : nullptr;
}

} // namespace

const ContactPageLibrary* ContactPageLibrary::get()
{
    // Initialised once, so a failed load is final: later calls get the same null without another
    // attempt.
    static const ContactPageLibrary* const loaded = load();
    return loaded;
}
