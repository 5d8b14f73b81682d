/*
 * Builds a GTK 2 contact page from vCard text and asks for calls from it over D-Bus. The parser
 * leaves the name, numbers and addresses as named data on a plain GObject, and the page builder
 * reads them back from there. Each Call button carries its own copy of a number and a pointer to
 * the page's one status label, which is all on_call needs. Functions that create a contact, page
 * or window first go through tavix_abook_gtk_ready. Embedding has to come before showing, since it
 * realizes the window itself and refuses one already realized.
 */
#include "OssoAbook.h"

#include <dlfcn.h>
#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <string.h>

#define TELEPATHY_BUS "org.freedesktop.Telepathy.Connection.ring.tel.ring"
#define TELEPATHY_PATH "/org/freedesktop/Telepathy/Connection/ring/tel/ring"
#define TELEPATHY_REQUESTS "org.freedesktop.Telepathy.Connection.Interface.Requests"
#define CHANNEL "org.freedesktop.Telepathy.Channel"

int tavix_abook_gtk_ready(void)
{
    /* Only a successful start is remembered; after a failure the next call tries again. */
    static int started = 0;
    if (started)
        return 1;
    /* GTK 2 and 3 in one process abort it; GTK 3 has this function, GTK 2 has not. */
    if (dlsym(RTLD_DEFAULT, "gtk_get_major_version")) {
        g_warning("The contact page needs GTK 2, but GTK 3 is loaded");
        return 0;
    }
    /* Unlike gtk_init, this returns false without a display instead of ending the program. */
    if (!gtk_init_check(NULL, NULL)) {
        g_warning("The contact page cannot start GTK: no display");
        return 0;
    }
    started = 1;
    return 1;
}

/* ---- the contact, read from its vCard ---- */

static char* unescaped(const char* value, size_t length)
{
    /* The length is only a first size, as escapes make the result shorter. The caller frees the
       string with g_free. */
    GString* out = g_string_sized_new(length);
    for (size_t i = 0; i < length; ++i) {
        /* A backslash as the last character has nothing to escape and is kept as it is. Otherwise
           it is dropped: "a\,b" becomes "a,b", and "\n" becomes a line break. */
        if (value[i] == '\\' && i + 1 < length) {
            ++i;
            g_string_append_c(out, (value[i] == 'n' || value[i] == 'N') ? '\n' : value[i]);
        } else {
            g_string_append_c(out, value[i]);
        }
    }
    return g_string_free(out, FALSE);
}

/* The N value "family;given;…" as "given family". */
static char* name_from_n(const char* value)
{
    /* Family first, then given. For "Smith;Ann;;" the first semicolon is at 5, so the family has
       length 5; the given name starts at 6 and ends at the next semicolon with length 3, which
       gives "Ann Smith". Without a semicolon the whole value is the family name. */
    const char* parts[2] = {value, NULL};
    size_t lengths[2] = {strlen(value), 0};
    for (const char* p = value; *p; ++p) {
        /* Steps over the escaped character, so that an escaped semicolon does not end the family
           name. */
        if (*p == '\\' && p[1]) {
            ++p;
        } else if (*p == ';') {
            lengths[0] = (size_t)(p - value);
            parts[1] = p + 1;
            const char* end = parts[1];
            while (*end && !(*end == ';' && end[-1] != '\\'))
                ++end;
            lengths[1] = (size_t)(end - parts[1]);
            break;
        }
    }
    char* family = unescaped(parts[0], lengths[0]);
    char* given = parts[1] ? unescaped(parts[1], lengths[1]) : g_strdup("");
    /* With one part empty the join leaves a blank at one end, which the strip removes. It works in
       place and returns the same pointer, so the result can still be freed. */
    char* name = g_strstrip(g_strjoin(" ", given, family, NULL));
    g_free(family);
    g_free(given);
    return name;
}

/* Has the one-argument form that g_object_set_data_full wants for its clean-up; the strings go
   with the list. */
static void free_list(gpointer list)
{
    g_list_free_full((GList*)list, g_free);
}

/* Reads the card line by line into local strings and lists, and hands them over to the contact
   only at the end. The first N and the first FN count, while every TEL and EMAIL is kept in the
   card's order. The caller owns the one reference returned. */
OssoABookContact* osso_abook_contact_new_from_vcard(const char* uid, const char* vcard)
{
    (void)uid;
    if (!vcard || !tavix_abook_gtk_ready())
        return NULL;
    GString* text = g_string_new(vcard);
    /* Undo the folding: a line break followed by a blank continues the line. */
    for (gsize i = 0; i + 2 < text->len; ++i) {
        /* The index steps back after the erase, so the same place is looked at again and folds in
           a row are all undone. At index 0 it wraps round, and the loop's increment brings it back
           to 0. In "AB\r\n CD" the three characters at index 2 go, leaving "ABCD". */
        if (text->str[i] == '\r' && text->str[i + 1] == '\n' && (text->str[i + 2] == ' ' || text->str[i + 2] == '\t'))
            g_string_erase(text, (gssize)i--, 3);
    }
    char** lines = g_strsplit(text->str, "\r\n", -1);
    g_string_free(text, TRUE);
    GObject* contact = NULL;
    GList* numbers = NULL;
    GList* addresses = NULL;
    char* name = NULL;
    char* label = NULL;
    for (char** line = lines; *line; ++line) {
        /* Lines without a colon, such as the empty one after the last line break, hold no
           property. */
        char* colon = strchr(*line, ':');
        if (!colon)
            continue;
        /* Only the key is put in upper case, in a copy; the value is read from the line itself.
           "tel;type=cell:123" gives the key "TEL;TYPE=CELL", cut below to "TEL". */
        char* key = g_ascii_strup(*line, colon - *line);
        char* semicolon = strchr(key, ';');
        if (semicolon)
            *semicolon = '\0';
        const char* value = colon + 1;
        /* The contact exists only once a BEGIN line was seen; without one, all that was gathered
           is freed below. */
        if (!strcmp(key, "BEGIN"))
            contact = g_object_new(G_TYPE_OBJECT, NULL);
        else if (!strcmp(key, "N") && !name)
            name = name_from_n(value);
        else if (!strcmp(key, "FN") && !label)
            label = unescaped(value, strlen(value));
        else if (!strcmp(key, "TEL"))
            numbers = g_list_append(numbers, unescaped(value, strlen(value)));
        else if (!strcmp(key, "EMAIL"))
            addresses = g_list_append(addresses, unescaped(value, strlen(value)));
        g_free(key);
    }
    g_strfreev(lines);
    if (!contact) {
        g_free(name);
        g_free(label);
        free_list(numbers);
        free_list(addresses);
        return NULL;
    }
    /* The displayed name wins unless it is missing or empty. The string chosen now belongs to the
       contact and the next line frees the other one, so both conditions must stay the same. With
       neither given, no name is stored, and the page shows an empty one. */
    g_object_set_data_full(contact, "name", label && *label ? label : name, g_free);
    g_free(label && *label ? name : label);
    /* From here the contact owns both lists and frees them when its last reference goes. */
    g_object_set_data_full(contact, "numbers", numbers, free_list);
    g_object_set_data_full(contact, "addresses", addresses, free_list);
    return contact;
}

/* ---- the page ---- */

/* The status line's light green of a call placed, and its light red of a call that could
 * not be, both clear on the dark page; a plain text would fall back to black. */
#define STATUS_COLOUR "#8fd14f"
#define FAILURE_COLOUR "#ff8a80"

static void show_status(GtkWidget* button, const char* text, const char* colour)
{
    /* The label was attached to the button when the page was built. */
    GtkLabel* status = GTK_LABEL(g_object_get_data(G_OBJECT(button), "status"));
    /* The escaping keeps an ampersand or angle bracket in the text from breaking the markup. Sizes
       in Pango markup count in 1024ths of a point, so this is 18 points. */
    char* markup = g_markup_printf_escaped("<span foreground=\"%s\" size=\"%d\">%s</span>", colour,
                                           18 * PANGO_SCALE, text);
    gtk_label_set_markup(status, markup);
    g_free(markup);
}

/* The page has done its work once the call is placed: it goes after a moment that shows
 * the "Calling" line. */
#define CLOSE_AFTER_CALL_MS 1200

/* Runs once, as FALSE removes the timer. The reference taken in on_call keeps the pointer valid
   even if the window was closed in the meantime; it is given back here. */
static gboolean close_page(gpointer data)
{
    GtkWidget* window = GTK_WIDGET(data);
    gtk_widget_destroy(window);
    g_object_unref(window);
    return FALSE;
}

int tavix_abook_call_placed(GtkWidget* window)
{
    /* The mark lives on the window object, so a caller asking after the page has closed must still
       hold a reference to the window. */
    return window && g_object_get_data(G_OBJECT(window), "call-placed") != NULL;
}

/* Blocks until the connection manager answers or the time is up. On a failure the status line says
   so and the page stays open, so the button can be pressed again. */
static void on_call(GtkWidget* button, gpointer unused)
{
    (void)unused;
    const char* number = (const char*)g_object_get_data(G_OBJECT(button), "number");
    GError* error = NULL;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!bus) {
        g_warning("No session bus for the call: %s", error->message);
        g_error_free(error);
        show_status(button, "Calls are not available.", FAILURE_COLOUR);
        return;
    }
    GVariantBuilder request;
    g_variant_builder_init(&request, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&request, "{sv}", CHANNEL ".ChannelType",
                          g_variant_new_string(CHANNEL ".Type.StreamedMedia"));
    g_variant_builder_add(&request, "{sv}", CHANNEL ".TargetHandleType", g_variant_new_uint32(1));
    g_variant_builder_add(&request, "{sv}", CHANNEL ".TargetID", g_variant_new_string(number));
    /* The message takes over the builder's contents and the call takes over the message, so
       neither is freed here. The wait ends after 5000 ms with an error. Only the arrival of a
       reply counts; its contents are not read. */
    GVariant* reply = g_dbus_connection_call_sync(bus, TELEPATHY_BUS, TELEPATHY_PATH, TELEPATHY_REQUESTS,
                                                  "CreateChannel", g_variant_new("(a{sv})", &request), NULL,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
    g_object_unref(bus);
    if (!reply) {
        g_warning("The call to %s was not placed: %s", number, error->message);
        g_error_free(error);
        show_status(button, "Calls are not available.", FAILURE_COLOUR);
        return;
    }
    g_variant_unref(reply);
    char* text = g_strdup_printf("Calling %s…", number);
    show_status(button, text, STATUS_COLOUR);
    g_free(text);
    GtkWidget* window = gtk_widget_get_toplevel(button);
    /* A page that is in no window has no top level to close. The mark also keeps a second press
       during the wait from starting a second timer, though it does ask for a call again. */
    if (GTK_WIDGET_TOPLEVEL(window) && !g_object_get_data(G_OBJECT(window), "call-placed")) {
        g_object_set_data(G_OBJECT(window), "call-placed", GINT_TO_POINTER(1));
        g_timeout_add(CLOSE_AFTER_CALL_MS, close_page, g_object_ref(window));
    }
}

static GtkWidget* themed_label(const char* text, const char* colour, double scale)
{
    GtkWidget* label = gtk_label_new(NULL);
    /* The scale is relative to 18 points: 1.6 gives 28.8 points, which is 29491 in Pango's units. */
    char* markup = g_markup_printf_escaped("<span foreground=\"%s\" size=\"%d\">%s</span>", colour,
                                           (int)(scale * 18 * PANGO_SCALE), text);
    gtk_label_set_markup(GTK_LABEL(label), markup);
    g_free(markup);
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
    return label;
}

/* The theme's green action button with white text, dark enough for the text to read
 * (5:1), a shade darker while pressed. */
static void theme_button(GtkWidget* button)
{
    GdkColor green, pressed, white;
    gdk_color_parse("#347f2a", &green);
    gdk_color_parse("#2f7326", &pressed);
    gdk_color_parse("#ffffff", &white);
    gtk_widget_modify_bg(button, GTK_STATE_NORMAL, &green);
    gtk_widget_modify_bg(button, GTK_STATE_PRELIGHT, &pressed);
    gtk_widget_modify_bg(button, GTK_STATE_ACTIVE, &pressed);
    /* Relies on a button made with a text label, whose only child is that label. */
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
    /* Its caption as large as the page's words. */
    char* markup = g_markup_printf_escaped("<span size=\"%d\">%s</span>", 18 * PANGO_SCALE,
                                           gtk_label_get_text(GTK_LABEL(label)));
    gtk_label_set_markup(GTK_LABEL(label), markup);
    g_free(markup);
    /* The label draws with its own style, so the text colour is set on it and not on the button. */
    gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &white);
    gtk_widget_modify_fg(label, GTK_STATE_PRELIGHT, &white);
    gtk_widget_modify_fg(label, GTK_STATE_ACTIVE, &white);
}

GtkWidget* osso_abook_touch_contact_starter_new_with_contact(GtkWindow* parent, OssoABookContact* contact)
{
    (void)parent;
    if (!contact || !tavix_abook_gtk_ready())
        return NULL;
    /* An event box has a window of its own and can show a background colour; the column inside it
       has none. */
    GtkWidget* page = gtk_event_box_new();
    GdkColor background;
    gdk_color_parse("#1c1c1c", &background);
    gtk_widget_modify_bg(page, GTK_STATE_NORMAL, &background);
    g_object_set_data_full(G_OBJECT(page), "contact", g_object_ref(contact), g_object_unref);

    GtkWidget* column = gtk_vbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(column), 24);
    gtk_container_add(GTK_CONTAINER(page), column);
    const char* name = (const char*)g_object_get_data(G_OBJECT(contact), "name");
    gtk_box_pack_start(GTK_BOX(column), themed_label(name ? name : "", "#ffffff", 1.6), FALSE, FALSE, 0);

    /* Made before the rows because each button keeps a pointer to it, but packed last, at the
       bottom of the page. */
    GtkWidget* status = themed_label("", STATUS_COLOUR, 1.0);
    for (GList* n = (GList*)g_object_get_data(G_OBJECT(contact), "numbers"); n; n = n->next) {
        GtkWidget* row = gtk_hbox_new(FALSE, 12);
        gtk_box_pack_start(GTK_BOX(row), themed_label((const char*)n->data, "#ffffff", 1.2), TRUE, TRUE, 0);
        GtkWidget* call = gtk_button_new_with_label("Call");
        gtk_widget_set_size_request(call, 140, 56);
        gtk_widget_set_name(call, "call-button");
        theme_button(call);
        g_object_set_data(G_OBJECT(call), "status", status);
        /* A copy of its own, freed with the button, so that a call does not depend on the
           contact's list. */
        g_object_set_data_full(G_OBJECT(call), "number", g_strdup((const char*)n->data), g_free);
        g_signal_connect(call, "clicked", G_CALLBACK(on_call), NULL);
        gtk_box_pack_start(GTK_BOX(row), call, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);
    }
    for (GList* a = (GList*)g_object_get_data(G_OBJECT(contact), "addresses"); a; a = a->next)
        gtk_box_pack_start(GTK_BOX(column), themed_label((const char*)a->data, "#b0b0b0", 1.0), FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(column), status, FALSE, FALSE, 0);
    return page;
}

/* Escape leaves the page, as the phone's back key did. */
static gboolean on_key(GtkWidget* window, GdkEventKey* event, gpointer unused)
{
    (void)unused;
    /* Only these modifiers block Escape; Caps Lock or Num Lock does not. */
    const guint modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK;
    if (event->keyval != GDK_Escape || (event->state & modifiers))
        return FALSE;
    gtk_widget_destroy(window);
    return TRUE;
}

/* The window comes back hidden and empty, ready to be embedded, filled and shown in that order.
   GTK owns it as a top level, so it ends by being destroyed, not by dropping a reference. */
GtkWidget* hildon_stackable_window_new(void)
{
    if (!tavix_abook_gtk_ready())
        return NULL;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Contact");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 480);
    GdkColor background;
    gdk_color_parse("#1c1c1c", &background);
    gtk_widget_modify_bg(window, GTK_STATE_NORMAL, &background);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), NULL);
    return window;
}

int tavix_abook_embed(GtkWidget* window, unsigned long parent, int width, int height)
{
    if (!window || !parent || !tavix_abook_gtk_ready() || GTK_WIDGET_REALIZED(window))
        return 0;
    /* A wrong window id would raise an X error, which normally ends the program. The flush makes
       such an error arrive while the trap still catches it. After a failure here the window has
       not been changed. */
    gdk_error_trap_push();
    GdkWindow* holder = gdk_window_foreign_new((GdkNativeWindow)parent);
    gdk_flush();
    if (gdk_error_trap_pop() || !holder) {
        g_warning("The program's window %lu for the contact page is not there", parent);
        if (holder)
            g_object_unref(holder);
        return 0;
    }
    /* Placed and sized before it is realized, so that its first requests to the X server
     * already fit the program's window, which takes the place of the window manager. */
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    /* Realizing creates the native window that the next line moves into the holder. */
    gtk_widget_realize(window);
    gdk_window_reparent(window->window, holder, 0, 0);
    /* Keeps the holder as long as the window object lives, then releases it. */
    g_object_set_data_full(G_OBJECT(window), "holder", holder, g_object_unref);
    return 1;
}

void tavix_abook_resize(GtkWidget* window, int width, int height)
{
    if (window && width > 0 && height > 0)
        gtk_window_resize(GTK_WINDOW(window), width, height);
}

void tavix_abook_ref(void* object)
{
    g_object_ref(object);
}

void tavix_abook_unref(void* object)
{
    g_object_unref(object);
}

void tavix_abook_destroy(GtkWidget* widget)
{
    gtk_widget_destroy(widget);
}

void tavix_abook_put(GtkWidget* window, GtkWidget* page)
{
    /* The window takes over the new page's floating reference. It holds a single child, so this is
       done once per window. */
    gtk_container_add(GTK_CONTAINER(window), page);
}

void tavix_abook_show(GtkWidget* window)
{
    gtk_widget_show_all(window);
}

unsigned long tavix_abook_on_destroy(GtkWidget* widget, void (*callback)(GtkWidget*, void*), void* data)
{
    /* The result is the handler id that tavix_abook_forget expects. The data is passed on
       untouched and must stay valid until the callback has run or was disconnected. */
    return g_signal_connect(widget, "destroy", G_CALLBACK(callback), data);
}

void tavix_abook_forget(GtkWidget* widget, unsigned long handler)
{
    /* A destroyed widget has already dropped its handlers, and disconnecting an unknown id would
       log a warning. The widget's memory must still be there, so the caller needs a reference to
       it. */
    if (g_signal_handler_is_connected(widget, handler))
        g_signal_handler_disconnect(widget, handler);
}

void tavix_abook_flush(void)
{
    /* On X11 this also waits until the server has handled the requests. */
    gdk_flush();
}
