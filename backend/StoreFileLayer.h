#ifndef TAVIX_STOREFILELAYER_H
#define TAVIX_STOREFILELAYER_H

class QString;

namespace Tavix {

// The file layer through which SQLite opens every file of a store: the store itself, its
// journal, its write-ahead log and the temporary files of its statements. SQLite's own layer
// opens whatever stands at those paths, and waits for ever to read a named pipe there (a
// pipe put at the journal while the programs run would hang every statement that looks
// for a journal to roll back). This one looks at the node first, without opening it and
// without following a link: a pipe, a folder, a device or a socket in the store's place,
// and at a side file any link, a second name of another file or another user's file, fails
// the open at once (SQLITE_CANTOPEN, which the statement reports as "unable to open
// database file") and is left as it is. Each refused path is logged once while it lasts.
// Everything else goes to SQLite's own layer unchanged.
class StoreFileLayer
{
public:
    // The layer's name among SQLite's file layers.
    static const char* name();

    // Puts the layer in place as the default of every connection the process opens from
    // then on; only the first call does anything. False when SQLite has no layer to wrap.
    static bool install();

    // Logs once while it lasts that what stands at the path of one of a store's files (kind:
    // "a named pipe") keeps SQLite from it, as a refused open does: a program that finds it
    // before any statement meets it says it in the same one line. An empty kind says that
    // nothing stands there any more, so that the next one is told again.
    static void tell(const QString& path, const QString& kind);
};

} // namespace Tavix

#endif
