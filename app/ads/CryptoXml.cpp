#include "CryptoXml.h"

#include "BannerLog.h"
#include "Crypto.h"
#include "SerialisedValueCheck.h"
#include "StoredValueCheck.h"
#include "UserFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileDevice>
#include <QMap>
#include <QPair>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using BannerAdFramework::bannerCritical;
using BannerAdFramework::bannerWarning;
using BannerAdFramework::Crypto;
using BannerAdFramework::SerialisedValueCheck;
using BannerAdFramework::StoredValueCheck;

namespace {

const int DigestLength = 16;
// The stream version the files were first written with; it fixes the byte form of every
// Base64 value (and keeps no time zone offset: date-times are written as UTC).
const QDataStream::Version StreamVersion = QDataStream::Qt_4_6;
const QString GeneralGroup = QStringLiteral("%%general%%");
const QString ConfigElement = QStringLiteral("config");
const QString SectionElement = QStringLiteral("section");
const QString KeyElement = QStringLiteral("key");
const QString NameAttribute = QStringLiteral("name");
const QString TypeAttribute = QStringLiteral("type");

using KeyValueList = QList<QPair<QString, QVariant>>;

// True when the text survives as XML character data: no characters that XML 1.0 forbids
// and no carriage return, which a reader turns into a line feed.
bool isPlainXmlText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n')
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QByteArray serialized(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    if (value.type() == QVariant::DateTime)
        stream << QVariant(value.toDateTime().toUTC());
    else
        stream << value;
    return bytes;
}

QVariant deserialized(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(StreamVersion);
    QVariant value;
    stream >> value;
    return value;
}

void writeValue(QXmlStreamWriter& writer, const QVariant& value)
{
    switch (value.type()) {
    case QVariant::Bool:
        writer.writeCharacters(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Url:
        writer.writeCharacters(value.toString());
        return;
    case QVariant::String:
        if (isPlainXmlText(value.toString())) {
            writer.writeCharacters(value.toString());
            return;
        }
        break;
    default:
        break;
    }
    writer.writeCDATA(QString::fromLatin1(serialized(value).toBase64()));
}

QByteArray xmlDocument(const QSettings::SettingsMap& map)
{
    // Sections by group name, so that equal maps give equal files.
    QMap<QString, KeyValueList> groups;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() == 1)
            groups[GeneralGroup].append(qMakePair(parts.at(0), it.value()));
        else if (parts.size() == 2)
            groups[parts.at(0)].append(qMakePair(parts.at(1), it.value()));
        else
            bannerWarning() << "Config depth > 2 not supported, yet.";
    }

    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(ConfigElement);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        writer.writeStartElement(SectionElement);
        if (group.key() != GeneralGroup)
            writer.writeAttribute(NameAttribute, group.key());
        for (const auto& [name, value] : group.value()) {
            writer.writeStartElement(KeyElement);
            writer.writeAttribute(NameAttribute, name);
            writer.writeAttribute(TypeAttribute, QString::number(int(value.type())));
            writeValue(writer, value);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return document;
}

// Decimal text read by one of QString's number conversions; invalid, with the warning,
// when the text does not convert.
template <typename Number>
QVariant decimal(const QString& text, Number (QString::*convert)(bool*, int) const, const char* warning)
{
    bool ok = false;
    const Number value = (text.*convert)(&ok, 10);
    if (ok)
        return QVariant::fromValue(value);
    bannerWarning() << warning;
    return QVariant();
}

// Plain character data of a key, converted by its type number; invalid when refused.
QVariant convertedText(int type, const QString& text)
{
    switch (type) {
    case QVariant::Bool:
        if (text == QLatin1String("1") || text == QLatin1String("0"))
            return QVariant(text == QLatin1String("1"));
        bannerWarning() << "Invalid boolean value.";
        return QVariant();
    case QVariant::Int:
        return decimal(text, &QString::toInt, "Invalid integer value.");
    case QVariant::UInt:
        return decimal(text, &QString::toUInt, "Invalid unsigned integer value.");
    case QVariant::LongLong:
        return decimal(text, &QString::toLongLong, "Invalid long long value.");
    case QVariant::ULongLong:
        return decimal(text, &QString::toULongLong, "Invalid unsigned long long value.");
    case QVariant::String:
        return QVariant(text);
    case QVariant::Url:
        return QVariant(QUrl(text));
    default:
        bannerWarning() << "Invalid type. Other types must be encoded in Base64.";
        return QVariant();
    }
}

// The reader stands on a "key" start element; stores its value into map, or skips it.
// Returns why the file must be refused (a value unsafe to decode or of the wrong type for
// its key), or an empty text.
QString readKey(QXmlStreamReader& reader, const QString& prefix, QSettings::SettingsMap& map)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(NameAttribute)) {
        bannerWarning() << "Name attribute is missing. Invalid key.";
        return QString();
    }
    const QString key = prefix + attributes.value(NameAttribute).toString();

    QVariant value;
    if (!attributes.hasAttribute(TypeAttribute)) {
        bannerWarning() << "Type attribute is missing. Key considered to be a string.";
        reader.readNext();
        value = reader.isCharacters() ? reader.text().toString() : QString();
    } else {
        bool ok = false;
        const int type = attributes.value(TypeAttribute).toInt(&ok, 10);
        if (!ok)
            return QString();
        reader.readNext();
        if (reader.isCDATA()) {
            const QByteArray bytes = QByteArray::fromBase64(reader.text().toUtf8());
            const QString problem = SerialisedValueCheck::variantProblem(bytes);
            if (!problem.isEmpty())
                return QStringLiteral("%1 holds %2").arg(key, problem);
            value = deserialized(bytes);
        } else if (reader.isCharacters()) {
            value = convertedText(type, reader.text().toString());
            if (!value.isValid())
                return QString();
        }
    }
    const QString problem = StoredValueCheck::valueProblem(key, value);
    if (!problem.isEmpty())
        return QStringLiteral("%1 holds %2").arg(key, problem);
    map[key] = value;
    return QString();
}

// Reads the keys of the document into map; returns why the file must be refused, or an
// empty text.
QString readDocument(const QByteArray& document, QSettings::SettingsMap& map)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != SectionElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString prefix = attributes.hasAttribute(NameAttribute)
            ? attributes.value(NameAttribute).toString() + QLatin1Char('/')
            : QString();
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == SectionElement)
                break;
            if (reader.isStartElement() && reader.name() == KeyElement) {
                const QString problem = readKey(reader, prefix, map);
                if (!problem.isEmpty())
                    return problem;
            }
        }
    }
    return QString();
}

// Keeps the bytes of a refused file as "<file>.corrupt" (or ".corrupt.1", ".corrupt.2"
// ... when an older, different copy is there): the settings object rewrites the file from
// empty at its next flush, and a wrong key must not lose the stored values for good.
void keepRefusedCopy(QIODevice& device)
{
    const auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file || file->fileName().isEmpty() || !device.seek(0))
        return;
    const QByteArray content = device.readAll();
    const QString base = file->fileName() + QStringLiteral(".corrupt");
    QString target = base;
    for (int number = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++number) {
        QByteArray existing;
        if (Tavix::UserFile(target).read(&existing) == Tavix::UserFile::Status::Ok && existing == content)
            return;
        target = base + QLatin1Char('.') + QString::number(number);
    }
    if (Tavix::UserFile(target).write(content) == Tavix::UserFile::Status::Ok)
        bannerWarning() << "Kept a copy of the refused file as" << target;
    else
        bannerCritical() << "Cannot keep a copy of the refused file as" << target;
}

// Moves a file too large to read out of the way as "<file>.corrupt" (or ".corrupt.1" ...)
// without copying it; the settings object writes a new one at its next flush.
void setAsideOversizedFile(QIODevice& device)
{
    const auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file || file->fileName().isEmpty())
        return;
    const QString base = file->fileName() + QStringLiteral(".corrupt");
    QString target = base;
    for (int number = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++number)
        target = base + QLatin1Char('.') + QString::number(number);
    if (QFile::rename(file->fileName(), target))
        bannerWarning() << "Moved the refused file to" << target;
    else
        bannerCritical() << "Cannot move the refused file to" << target;
}

} // namespace

bool writeCryptoXml(QIODevice& device, const QSettings::SettingsMap& map)
{
    Crypto* crypto = Crypto::instance();
    if (!crypto->isAvailable()) {
        bannerCritical() << "CryptoXML file not written: no cipher.";
        return false;
    }
    const QByteArray document = xmlDocument(map);
    device.write(crypto->encrypt(document));
    device.write(QCryptographicHash::hash(document, QCryptographicHash::Md5));
    return true;
}

bool readCryptoXml(QIODevice& device, QSettings::SettingsMap& map)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly)) {
        bannerCritical() << "Cannot open device.";
        return false;
    }
    const qint64 size = device.size();
    if (size > MaxCryptoXmlFileSize) {
        bannerWarning() << "CryptoXML file of" << size << "bytes refused: no settings file grows beyond"
                        << MaxCryptoXmlFileSize << "bytes.";
        setAsideOversizedFile(device);
        return false;
    }
    if (size == 0) {
        bannerWarning() << "Null size file.";
        return true;
    }
    if (size < DigestLength) {
        bannerWarning() << "Corrupted CryptoXML file.";
        keepRefusedCopy(device);
        return false;
    }

    Crypto* crypto = Crypto::instance();
    if (!crypto->isAvailable()) {
        // The file is left as it is for a run that has the cipher.
        bannerCritical() << "CryptoXML file not read: no cipher.";
        return false;
    }

    device.seek(0);
    QByteArray cipherText = device.readAll();
    const QByteArray storedDigest = cipherText.right(DigestLength);
    cipherText.chop(DigestLength);
    const QByteArray document = crypto->decrypt(cipherText);
    if (QCryptographicHash::hash(document, QCryptographicHash::Md5) != storedDigest) {
        bannerWarning() << "CryptoXML checksum error. File is corrupted.";
        keepRefusedCopy(device);
        return false;
    }

    QSettings::SettingsMap read;
    const QString problem = readDocument(document, read);
    if (!problem.isEmpty()) {
        bannerWarning() << "CryptoXML file refused:" << qPrintable(problem);
        keepRefusedCopy(device);
        return false;
    }
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        map[it.key()] = it.value();
    return true;
}
