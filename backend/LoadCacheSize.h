#ifndef TAVIX_LOADCACHESIZE_H
#define TAVIX_LOADCACHESIZE_H

class QSqlDatabase;

namespace Tavix {

// While it lives, SQLite keeps only a few pages of the connection's file in its cache; its
// end gives the cache its former size back. A load reads every page of the tables once, in
// order, and a full-size cache (2 MiB by default) would only fill with pages that are not
// read again: a few pages serve it as well, without the memory and its page faults.
class LoadCacheSize
{
public:
    explicit LoadCacheSize(QSqlDatabase* database);
    ~LoadCacheSize();
    LoadCacheSize(const LoadCacheSize&) = delete;
    LoadCacheSize& operator=(const LoadCacheSize&) = delete;

    // The pages kept while a load runs.
    static constexpr int LoadPages = 16;

private:
    QSqlDatabase* m_database = nullptr;
    // The size to give back, as the connection states it (negative: in KiB).
    int m_former = 0;
};

} // namespace Tavix

#endif
