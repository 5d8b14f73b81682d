#ifndef TAVIX_CONTACTSGLOBAL_H
#define TAVIX_CONTACTSGLOBAL_H

#include <QtGlobal>

// The contacts stand-in is one shared library, so the program, its plug-ins and the
// background service see one address book per process.
#if defined(TAVIX_CONTACTS_LIBRARY)
#define TAVIX_CONTACTS_EXPORT Q_DECL_EXPORT
#else
#define TAVIX_CONTACTS_EXPORT Q_DECL_IMPORT
#endif

#endif
