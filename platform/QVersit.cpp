#include "QVersitContactExporter.h"
#include "QVersitWriter.h"

namespace QtMobility {

namespace {

QString escaped(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char(','), QLatin1String("\\,"));
    value.replace(QLatin1Char(';'), QLatin1String("\\;"));
    value.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return value;
}

// Splits at unescaped separators and undoes the escaping of each part.
QStringList unescapedParts(const QString& value, QChar separator)
{
    QStringList parts{QString()};
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            parts.last().append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar('\n') : next);
        } else if (c == separator) {
            parts.append(QString());
        } else {
            parts.last().append(c);
        }
    }
    return parts;
}

// Folds a line after every 75 octets, never inside a UTF-8 sequence.
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    int width = 0;
    for (int i = 0; i < line.size(); ++i) {
        const bool continuation = (uchar(line[i]) & 0xC0) == 0x80;
        if (width >= 75 && !continuation) {
            out += "\r\n ";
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
    QDebugStateSaver saver(debug);
    debug.nospace() << "QVersitDocument(";
    for (const QVersitProperty& p : document.properties())
        debug << p.name << '=' << p.values.join(QLatin1Char(';')) << ' ';
    return debug << ')';
}

bool QVersitContactExporter::exportContacts(const QList<QContact>& contacts, QVersitDocument::VersitType type)
{
    m_documents.clear();
    if (type == QVersitDocument::InvalidType)
        return false;
    for (const QContact& contact : contacts) {
        QVersitDocument document(type);
        const QContactName name = contact.detail(QContactName::DefinitionName);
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
        out += folded((p.name + QLatin1Char(':') + parts.join(QLatin1Char(';'))).toUtf8());
    }
    return out + "END:VCARD\r\n";
}

bool QVersitWriter::startWriting(const QVersitDocument& document, QVersitDocument::VersitType type)
{
    m_written = m_output && type == QVersitDocument::VCard30Type && document.type() != QVersitDocument::InvalidType;
    if (m_written)
        *m_output = toVCard(document);
    return m_written;
}

bool QVersitWriter::waitForFinished(int)
{
    return m_written;
}

QList<QVersitDocument> QVersitReader::read(const QByteArray& text, QStringList* errors)
{
    QString unfolded = QString::fromUtf8(text);
    unfolded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unfolded.replace(QRegExp(QStringLiteral("\n[ \t]")), QString());
    QList<QVersitDocument> documents;
    QVersitDocument current;
    bool inside = false;
    bool broken = false;
    int cardNumber = 0;
    const auto fail = [&](const QString& why) {
        if (errors)
            errors->append(QStringLiteral("card %1: %2").arg(cardNumber).arg(why));
    };
    for (const QString& line : unfolded.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).trimmed().toUpper();
        const QString value = line.mid(colon + 1);
        if (name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            if (inside)
                fail(QStringLiteral("no END:VCARD"));
            ++cardNumber;
            current = QVersitDocument(QVersitDocument::VCard30Type);
            inside = true;
            broken = false;
        } else if (!inside) {
            continue;
        } else if (colon < 0) {
            broken = true;
        } else if (name == QLatin1String("END")) {
            if (broken)
                fail(QStringLiteral("a line without a value"));
            else
                documents.append(current);
            inside = false;
        } else if (name != QLatin1String("VERSION")) {
            const QChar separator = name == QLatin1String("N") ? QChar(';') : QChar(0);
            current.addProperty({name, separator.isNull() ? unescapedParts(value, QChar(0)) : unescapedParts(value, separator)});
        }
    }
    if (inside)
        fail(QStringLiteral("no END:VCARD"));
    return documents;
}

QContact QVersitReader::toContact(const QVersitDocument& document)
{
    QContact contact;
    for (const QVersitProperty& p : document.properties()) {
        const QString value = p.values.value(0);
        if (p.name == QLatin1String("N")) {
            QContactName name;
            name.setLastName(p.values.value(0));
            name.setFirstName(p.values.value(1));
            contact.saveDetail(name);
        } else if (p.name == QLatin1String("FN")) {
            contact.setDisplayLabel(value);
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
    return contact;
}

} // namespace QtMobility
