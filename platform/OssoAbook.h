/* The phone address book's contact page, as the dial launcher opens it: a contact made from
 * a vCard, the touch page that offers its numbers for calling, and the stackable window
 * that holds it. Plain GTK 2 C; GTK starts on first use, served by the program's GLib loop. */
#ifndef TAVIX_OSSOABOOK_H
#define TAVIX_OSSOABOOK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _GObject OssoABookContact;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

/* A new contact (one reference) from vCard 3.0 text; NULL when the text holds no card or
 * GTK cannot start. */
__attribute__((visibility("default"))) OssoABookContact* osso_abook_contact_new_from_vcard(const char* uid,
                                                                                           const char* vcard);
/* The page of a contact: name, numbers with a Call button each, e-mail addresses. It takes
 * its own reference to the contact. NULL for a NULL contact or when GTK cannot start. */
__attribute__((visibility("default"))) GtkWidget* osso_abook_touch_contact_starter_new_with_contact(
    GtkWindow* parent, OssoABookContact* contact);
/* Whether a call was placed from the page in this window (the page then closes itself). */
__attribute__((visibility("default"))) int tavix_abook_call_placed(GtkWidget* window);
/* A new top-level window, which Escape closes as the phone's back key did; NULL when GTK
 * cannot start. */
__attribute__((visibility("default"))) GtkWidget* hildon_stackable_window_new(void);
/* Puts a window not yet shown inside a native window of the program (an X window id), at
 * its top left and of the given size, undecorated: the program's window then stands for it
 * on the screen. False when GTK cannot start or the program's window is not there. */
__attribute__((visibility("default"))) int tavix_abook_embed(GtkWidget* window, unsigned long parent, int width,
                                                             int height);
/* Sizes an embedded window anew, as the program's window that holds it. */
__attribute__((visibility("default"))) void tavix_abook_resize(GtkWidget* window, int width, int height);

/* Whether GTK runs in this process (started now if needed): false without a display or
 * with GTK 3 already loaded. */
__attribute__((visibility("default"))) int tavix_abook_gtk_ready(void);

/* What a caller without the GTK headers needs of GLib and GTK for the page: a reference
 * more or less on an object; a widget destroyed; the page put into its window; a window
 * shown with all it holds;
 * a callback when a widget is destroyed, and the end of that watch (its handler, where it
 * still runs); what GDK still holds sent to the X server. */
__attribute__((visibility("default"))) void tavix_abook_ref(void* object);
__attribute__((visibility("default"))) void tavix_abook_unref(void* object);
__attribute__((visibility("default"))) void tavix_abook_destroy(GtkWidget* widget);
__attribute__((visibility("default"))) void tavix_abook_put(GtkWidget* window, GtkWidget* page);
__attribute__((visibility("default"))) void tavix_abook_show(GtkWidget* window);
__attribute__((visibility("default"))) unsigned long tavix_abook_on_destroy(GtkWidget* widget,
                                                                            void (*callback)(GtkWidget*, void*),
                                                                            void* data);
__attribute__((visibility("default"))) void tavix_abook_forget(GtkWidget* widget, unsigned long handler);
__attribute__((visibility("default"))) void tavix_abook_flush(void);

#ifdef __cplusplus
}
#endif

#endif
