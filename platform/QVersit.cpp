/*
 * Converts between contacts, documents and vCard text. On the way out, exportContacts() makes a
 * document per contact and toVCard() escapes, joins and folds its properties. On the way in, both
 * read() functions feed bytes to a CardParser, which rebuilds logical lines, collects the
 * properties between BEGIN and END and hands each readable card to a callback; toContact() then
 * makes a contact of it. Escaping and unescaping mirror each other, so a change to one needs the
 * same change in the other.
 */
#include "QVersitContactExporter.h"
#include "QVersitWriter.h"

#include <QHash>
#include <QIODevice>

#include <cstring>

namespace QtMobility {

namespace {

QString escaped(QString value)
{
    // Backslashes go first: later they would double the ones that the next replacements put in.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char(','), QLatin1String("\\,"));
    value.replace(QLatin1Char(';'), QLatin1String("\\;"));
    // CRLF goes before its single characters, or one line break would become two.
    value.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return value;
}

// Splits at unescaped separators and undoes the escaping of each part.
QStringList unescapedParts(const QString& value, QChar separator)
{
    // Starts with one empty part, so an empty value gives one component and last() has something
    // to append to.
    QStringList parts{QString()};
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // An escaped character is taken as it is, so a\;b;c split at semicolons gives "a;b" and
        // "c". A lone backslash at the very end is kept.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            parts.last().append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar('\n') : next);
        } else if (c == separator) {
            parts.append(QString());
        } else {
            parts.last().append(c);
        }
    }
    for (QString& part : parts)
        part.squeeze(); // built a character at a time; an address book keeps many
    return parts;
}

// Folds a line after every 75 octets, never inside a UTF-8 sequence.
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    int width = 0;
    for (int i = 0; i < line.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; a break waits until the character under
        // way is complete.
        const bool continuation = (uchar(line[i]) & 0xC0) == 0x80;
        if (width >= 75 && !continuation) {
            out += "\r\n ";
            // The space that marks the continuation counts towards the new line's width: 100 ASCII
            // bytes become a line of 75 and one of a space and 25.
            width = 1;
        }
        out += line[i];
        ++width;
    }
    return out + "\r\n";
}

} // namespace

QDebug operator<<(QDebug debug, const QVersitDocument& document)
{
    // Restores the caller's spacing on return, which nospace() changes.
    QDebugStateSaver saver(debug);
    debug.nospace() << "QVersitDocument(";
    for (const QVersitProperty& p : document.properties())
        debug << p.name << '=' << p.values.join(QLatin1Char(';')) << ' ';
    return debug << ')';
}

// Replaces the documents of the previous call. An invalid type returns false and leaves the list
// empty.
bool QVersitContactExporter::exportContacts(const QList<QContact>& contacts, QVersitDocument::VersitType type)
{
    m_documents.clear();
    if (type == QVersitDocument::InvalidType)
        return false;
    for (const QContact& contact : contacts) {
        QVersitDocument document(type);
        const QContactName name = contact.detail(QContactName::DefinitionName);
        // N has five components, of which the last three stay empty here: "N:Last;First;;;".
        document.addProperty({QStringLiteral("N"), {name.lastName(), name.firstName(), {}, {}, {}}});
        document.addProperty({QStringLiteral("FN"), {contact.displayLabel()}});
        for (const QContactPhoneNumber number : contact.details(QContactPhoneNumber::DefinitionName))
            document.addProperty({QStringLiteral("TEL"), {number.number()}});
        for (const QContactEmailAddress address : contact.details(QContactEmailAddress::DefinitionName))
            document.addProperty({QStringLiteral("EMAIL"), {address.emailAddress()}});
        m_documents.append(document);
    }
    return true;
}

QByteArray QVersitWriter::toVCard(const QVersitDocument& document)
{
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    for (const QVersitProperty& p : document.properties()) {
        QStringList parts;
        for (const QString& v : p.values)
            parts.append(escaped(v));
        // Components are escaped before they are joined, so only the separators are bare
        // semicolons. Folding comes after the conversion to UTF-8 because its width is counted in
        // bytes.
        out += folded((p.name + QLatin1Char(':') + parts.join(QLatin1Char(';'))).toUtf8());
    }
    return out + "END:VCARD\r\n";
}

bool QVersitWriter::startWriting(const QVersitDocument& document, QVersitDocument::VersitType type)
{
    // A null output, a type other than 3.0 or an invalid document is refused and leaves the output
    // untouched. Otherwise the output is overwritten, not appended to.
    m_written = m_output && type == QVersitDocument::VCard30Type && document.type() != QVersitDocument::InvalidType;
    if (m_written)
        *m_output = toVCard(document);
    return m_written;
}

bool QVersitWriter::waitForFinished(int)
{
    return m_written;
}

namespace {

// Reads cards from vCard text that arrives in pieces: splits lines, joins folded ones,
// and hands every complete card on as soon as its END line is read. Only the line being
// read is held, however large the text. A line that is damaged (a NUL byte, no colon)
// costs only the card that holds it.
class CardParser
{
public:
    CardParser(const std::function<void(const QVersitDocument&)>& onCard, QStringList* errors)
        : m_onCard(onCard)
        , m_errors(errors)
    {
        m_logical.reserve(1024);
    }

    // Pieces may be cut anywhere: "FN:A" followed by "da\n" is read as one line. What follows the
    // last newline waits in m_partial for the next feed() or for finish(). Nothing keeps a pointer
    // into data after the call.
    void feed(const char* data, qint64 size)
    {
        const char* end = data + size;
        while (data < end) {
            const char* newline = static_cast<const char*>(memchr(data, '\n', size_t(end - data)));
            if (!newline) {
                m_partial.append(data, int(end - data));
                return;
            }
            // A line that lies whole in the piece is parsed in place, without a copy through
            // m_partial.
            if (m_partial.isEmpty()) {
                physicalLine(data, int(newline - data));
            } else {
                m_partial.append(data, int(newline - data));
                physicalLine(m_partial.constData(), m_partial.size());
                m_partial.clear();
            }
            data = newline + 1;
        }
    }

    // Must follow the last feed(). The final logical line is still pending then, as no later line
    // has shown that it is complete; without this call, a closing END:VCARD at the end of the text
    // would not deliver its card.
    void finish()
    {
        if (!m_partial.isEmpty())
            physicalLine(m_partial.constData(), m_partial.size());
        m_partial.clear();
        logicalLine();
        if (m_inside)
            fail(m_cardLine, QStringLiteral("no END:VCARD"));
        m_inside = false;
    }

private:
    // A logical line is known to be complete when a line that does not continue it arrives, so the
    // held one is handled here before the new one takes its place.
    void physicalLine(const char* data, int size)
    {
        ++m_lineNumber;
        if (size > 0 && data[size - 1] == '\r')
            --size;
        // The leading blank is dropped: "FN:Ali" and " ce" give "FN:Alice". The bytes are joined
        // before decoding, so a character split by the fold is still read correctly.
        if (size > 0 && (data[0] == ' ' || data[0] == '\t') && m_hasLogical) {
            m_logical.append(data + 1, size - 1);
            return;
        }
        logicalLine();
        m_logical.resize(0); // keeps the reserved block
        m_logical.append(data, size);
        m_logicalNumber = m_lineNumber;
        m_hasLogical = true;
    }

    void logicalLine()
    {
        if (!m_hasLogical)
            return;
        // Cleared before the early returns, so a line is not handled twice.
        m_hasLogical = false;
        QByteArray& line = m_logical;
        bool damaged = false;
        // NUL bytes are taken out before the name is read, so a damaged BEGIN or END still marks
        // where its card starts or stops.
        if (line.contains('\0')) {
            line.replace('\0', QByteArray());
            damaged = true;
        }
        if (isBlank(line))
            return;
        // The name is read as bytes; only a value that is kept is decoded.
        const int colon = line.indexOf(':');
        // Parameters are cut off: "TEL;TYPE=CELL:123" gives the name TEL and the value 123.
        int nameEnd = colon < 0 ? line.size() : colon;
        const int semicolon = line.indexOf(';');
        if (semicolon >= 0 && semicolon < nameEnd)
            nameEnd = semicolon;
        const QByteArray name = line.left(nameEnd).trimmed().toUpper();
        // Without a colon indexOf() gives -1, so value points at the line's start and its size is
        // 0.
        const char* value = line.constData() + colon + 1;
        const int valueSize = colon < 0 ? 0 : line.size() - colon - 1;
        if (name == "BEGIN" && colon >= 0 && QByteArray(value, valueSize).trimmed().toUpper() == "VCARD") {
            // The unfinished card is reported before the number and line move on, so the message
            // names the right one.
            if (m_inside)
                fail(m_cardLine, QStringLiteral("no END:VCARD"));
            ++m_cardNumber;
            m_cardLine = m_logicalNumber;
            m_current = QVersitDocument(QVersitDocument::VCard30Type);
            m_inside = true;
            m_broken.clear();
            if (damaged)
                m_broken = QStringLiteral("a NUL byte on line %1").arg(m_logicalNumber);
        } else if (!m_inside) {
            // Text between cards is no card's.
        } else if (damaged) {
            // The first reason is the one kept for the report.
            if (m_broken.isEmpty())
                m_broken = QStringLiteral("a NUL byte on line %1").arg(m_logicalNumber);
            if (name == "END")
                end();
        } else if (colon < 0) {
            if (m_broken.isEmpty())
                m_broken = QStringLiteral("a line without a value on line %1").arg(m_logicalNumber);
        } else if (name == "END") {
            end();
        } else if (m_broken.isEmpty() && name != "VERSION") {
            // The lookup inserts a null string for a new name, which is then filled. Later cards
            // share its data through Qt's implicit sharing.
            QString& propertyName = m_names[name];
            if (propertyName.isNull())
                propertyName = QString::fromUtf8(name);
            // N alone is split at semicolons; '\0' means no separator. It cannot split by
            // accident, as lines that held a NUL do not get here.
            m_current.addProperty({propertyName, values(value, valueSize, name == "N" ? ';' : '\0')});
        }
    }

    static bool isBlank(const QByteArray& line)
    {
        for (char c : line) {
            if (c != ' ' && c != '\t' && c != '\r')
                return false;
        }
        return true;
    }

    // The value's components: decoded at once when nothing is escaped or separated.
    static QStringList values(const char* value, int size, char separator)
    {
        if (!memchr(value, '\\', size_t(size)) && (separator == '\0' || !memchr(value, separator, size_t(size))))
            return {QString::fromUtf8(value, size)};
        return unescapedParts(QString::fromUtf8(value, size), QChar(separator));
    }

    // Delivers the card or reports why it is unreadable, then leaves the card, so that text up to
    // the next BEGIN is ignored.
    void end()
    {
        if (m_broken.isEmpty())
            m_onCard(m_current);
        else
            fail(m_cardLine, m_broken);
        m_current = QVersitDocument();
        m_inside = false;
    }

    void fail(int line, const QString& why)
    {
        if (m_errors)
            m_errors->append(QStringLiteral("card %1 (from line %2): %3").arg(m_cardNumber).arg(line).arg(why));
    }

    std::function<void(const QVersitDocument&)> m_onCard;
    QStringList* m_errors;
    QByteArray m_partial;  // a physical line not yet ended
    QByteArray m_logical;  // the logical line being unfolded
    bool m_hasLogical = false;
    int m_lineNumber = 0;
    int m_logicalNumber = 0;
    QVersitDocument m_current;
    bool m_inside = false;
    QString m_broken;  // why the current card cannot be read; empty while it can
    QHash<QByteArray, QString> m_names; // one string per property name, shared by every card
    // Counts BEGIN lines, so unreadable cards take a number too.
    int m_cardNumber = 0;
    int m_cardLine = 0;
};

} // namespace

QList<QVersitDocument> QVersitReader::read(const QByteArray& text, QStringList* errors)
{
    QList<QVersitDocument> documents;
    CardParser parser([&](const QVersitDocument& card) { documents.append(card); }, errors);
    parser.feed(text.constData(), text.size());
    parser.finish();
    return documents;
}

bool QVersitReader::read(QIODevice* device, const std::function<void(const QVersitDocument&)>& onCard,
                         QStringList* errors)
{
    CardParser parser(onCard, errors);
    // One block serves all reads, since feed() copies whatever it has to hold.
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device->read(block.data(), block.size());
        // Cards already handed on stay with the caller; one still open is neither delivered nor
        // reported.
        if (got < 0)
            return false;
        if (got == 0)
            break;
        parser.feed(block.constData(), got);
    }
    parser.finish();
    return true;
}

QContact QVersitReader::toContact(const QVersitDocument& document)
{
    QContact contact;
    // Held until all properties are read, since N may come after FN and changes the label it is
    // compared with. Of several FN lines the last one counts.
    QString label;
    for (const QVersitProperty& p : document.properties()) {
        const QString value = p.values.value(0);
        if (p.name == QLatin1String("N")) {
            QContactName name;
            // value() gives an empty string for a component that is not there, so a short N is
            // accepted.
            name.setLastName(p.values.value(0));
            name.setFirstName(p.values.value(1));
            contact.saveDetail(name);
        } else if (p.name == QLatin1String("FN")) {
            label = value;
        } else if (p.name == QLatin1String("TEL")) {
            QContactPhoneNumber number;
            number.setNumber(value);
            contact.saveDetail(number);
        } else if (p.name == QLatin1String("EMAIL")) {
            QContactEmailAddress address;
            address.setEmailAddress(value);
            contact.saveDetail(address);
        }
    }
    // The label that the name gives is not kept twice: a book holds many thousands.
    if (label != contact.displayLabel())
        contact.setDisplayLabel(label);
    return contact;
}

} // namespace QtMobility
