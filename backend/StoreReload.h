#ifndef TAVIX_STORERELOAD_H
#define TAVIX_STORERELOAD_H

#include <QObject>

#include <utility>

namespace Tavix {

// Tells whoever keeps records or queries of the process's pool that it loads its file
// anew (a store replaced behind the program): aboutToReload() comes before every record
// and query is freed, reloaded() once the new ones are in place. It lives as long as the
// process, so that a holder made before the pool, or kept past one, hears every pool.
class StoreReload : public QObject
{
    Q_OBJECT

public:
    static StoreReload* notifier();
    // Runs forget before each reload, for as long as the holder lives.
    template<typename Forget>
    static void forgetOnReload(QObject* holder, Forget forget)
    {
        connect(notifier(), &StoreReload::aboutToReload, holder, std::move(forget));
    }

signals:
    // The records and queries that a holder keeps go now: it lets go of them.
    void aboutToReload();
    // The pool holds the file's records again (or none, when the file could not be read).
    void reloaded();

private:
    StoreReload() = default;
};

} // namespace Tavix

#endif
