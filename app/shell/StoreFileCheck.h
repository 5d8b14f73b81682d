#ifndef TAVIX_STOREFILECHECK_H
#define TAVIX_STOREFILECHECK_H

#include <QString>

// A look at the task store's file before anything opens it, so that a file that cannot
// be the store is reported and left exactly as it is.
class StoreFileCheck
{
public:
    // True when the file may be opened as the store: it is missing (it will be made),
    // empty, or begins with the SQLite header. Otherwise false with the reason.
    static bool mayOpen(const QString& path, QString* reason = nullptr);
};

#endif
