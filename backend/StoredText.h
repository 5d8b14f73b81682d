#ifndef TAVIX_STOREDTEXT_H
#define TAVIX_STOREDTEXT_H

#include <QString>

class QSqlQuery;

namespace Tavix {

// Texts read back exactly as they were stored. The SQLite driver reads text as UTF-16,
// and SQLite's conversion turns the non-characters U+FFFE and U+FFFF into U+FFFD on the
// way (in the statement's own copy too). A text that came back holding U+FFFD is read
// once more as its stored UTF-8 bytes, where only what never was a character (an
// unpaired surrogate) stays U+FFFD. Every other text passes untouched, so a load pays
// one scan of each text.
namespace StoredText {

inline bool mayDiffer(const QString& driverText)
{
    return driverText.contains(QChar(QChar::ReplacementCharacter));
}

// The stored text of the column in the table's row with the id, through the connection
// of the query, given what the driver read there; the driver's text when the row no
// longer holds it.
QString exact(const QSqlQuery& query, const char* table, const char* idColumn, int id, const char* column,
              const QString& driverText);

} // namespace StoredText

} // namespace Tavix

#endif
