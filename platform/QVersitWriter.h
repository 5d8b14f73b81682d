#ifndef TAVIX_QVERSITWRITER_H
#define TAVIX_QVERSITWRITER_H

#include "QVersitDocument.h"

#include <QByteArray>

#include <functional>

class QIODevice;

namespace QtMobility {

// Writes documents as vCard 3.0 text in UTF-8: values escaped (backslash, comma,
// semicolon, line breaks), lines folded after 75 octets, every line ended by CRLF.
// The writing is done at once; waitForFinished only reports the result.
class TAVIX_CONTACTS_EXPORT QVersitWriter
{
public:
    explicit QVersitWriter(QByteArray* output) : m_output(output) {}

    bool startWriting(const QVersitDocument& document, QVersitDocument::VersitType type = QVersitDocument::VCard30Type);
    bool waitForFinished(int msec = -1);

    static QByteArray toVCard(const QVersitDocument& document);

private:
    QByteArray* m_output;
    bool m_written = false;
};

// Reads vCard text back into documents; a card without its end, a line without a colon
// or a NUL byte makes that card unreadable, listed in errors with the line it starts on.
// The other cards are read whatever comes before or after them.
class TAVIX_CONTACTS_EXPORT QVersitReader
{
public:
    static QList<QVersitDocument> read(const QByteArray& text, QStringList* errors = nullptr);
    // Reads the device to its end in blocks, handing each card on as soon as it is read;
    // false when the device fails to read.
    static bool read(QIODevice* device, const std::function<void(const QVersitDocument&)>& onCard,
                     QStringList* errors = nullptr);
    static QContact toContact(const QVersitDocument& document);
};

} // namespace QtMobility

#endif
