#include "SettingsFileCheck.h"

#include "UserFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QStringList>
#include <QTextCodec>
#include <QVariant>

namespace {

const QLatin1String VariantMark("@Variant(");
const QLatin1String DateTimeMark("@DateTime(");

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The one-letter escapes of the ini format; 0 for a letter that is none.
char simpleEscape(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

void chopTrailingBlanks(QString& text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// Decodes the value bytes [from, to) into the texts QSettings makes of them: backslash
// escapes, double quotes, and, with split, the commas that separate list elements.
// Without split the commas stay text, so that a whole file decodes as one stream.
QStringList decodeValue(const QByteArray& data, int from, int to, QTextCodec* codec, bool split)
{
    QStringList elements;
    QString current;
    bool inQuotes = false;
    bool currentQuoted = false;
    int chopLimit = 0;
    int i = from;

    const auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
        chopLimit = current.size();
    };

    skipBlanks();
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            if (++i >= to)
                break;
            const char escaped = data.at(i++);
            if (const char mapped = simpleEscape(escaped)) {
                current += QLatin1Char(mapped);
            } else if (escaped == 'x' && i < to && isHexDigit(data.at(i))) {
                uint code = 0;
                while (i < to && isHexDigit(data.at(i)))
                    code = code * 16 + uint(hexValue(data.at(i++)));
                current += QChar(ushort(code & 0xffff));
            } else if (escaped >= '0' && escaped <= '7') {
                uint code = uint(escaped - '0');
                while (i < to && data.at(i) >= '0' && data.at(i) <= '7')
                    code = code * 8 + uint(data.at(i++) - '0');
                current += QChar(ushort(code & 0xffff));
            } else if (escaped == '\n' || escaped == '\r') {
                // A continued line; "\r\n" and "\n\r" count as one line end.
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != escaped)
                    ++i;
            }
            // Any other escaped character is dropped.
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && split && !inQuotes) {
            if (!currentQuoted)
                chopTrailingBlanks(current, chopLimit);
            elements.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipBlanks();
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            if (codec) {
                current += codec->toUnicode(data.constData() + i, j - i);
            } else {
                for (int k = i; k < j; ++k)
                    current += QLatin1Char(data.at(k));
            }
            i = j;
        }
    }
    if (!currentQuoted)
        chopTrailingBlanks(current, chopLimit);
    elements.append(current);
    return elements;
}

// How often a text names a serialised value, with or without the leading "@".
int serialisedMarks(const QString& text)
{
    return text.count(QStringLiteral("Variant(")) + text.count(QStringLiteral("DateTime("));
}

quint32 typeIdOf(const QByteArray& bytes)
{
    return (quint32(uchar(bytes.at(0))) << 24) | (quint32(uchar(bytes.at(1))) << 16)
        | (quint32(uchar(bytes.at(2))) << 8) | quint32(uchar(bytes.at(3)));
}

// "@Variant(" data is a QVariant in the stream format of Qt 4.0, with Qt 4's type ids.
// Accepted are the types whose stored form has a fixed size, so that reading them can
// never ask for memory: bool, the integers, double, char, date, time, date-time,
// the rectangles, sizes, lines and points, colour and float.
bool isFixedSizeQt4Type(quint32 typeId)
{
    switch (typeId) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: // bool … char
    case 14: case 15: case 16:                               // date, time, date-time
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: // geometry
    case 67:                                                 // colour
    case 135:                                                // float
        return true;
    default:
        return false;
    }
}

// "@DateTime(" data is a QVariant in the stream format of Qt 5.6: type id, null flag,
// date, time and time spec. Only a date-time in local time, UTC or a fixed offset is
// accepted; a named zone would make Qt look up a zone file named by the data.
bool isPlainDateTime(const QByteArray& bytes)
{
    const int specAt = 4 + 1 + 8 + 4;
    return typeIdOf(bytes) == 16 && bytes.size() > specAt && uchar(bytes.at(specAt)) <= 2;
}

// Why the data after a "@Variant(" or "@DateTime(" mark cannot be read safely; empty
// when it can.
QString blobProblem(const QString& element)
{
    const bool dateTime = element.startsWith(DateTimeMark);
    QString payload = element.mid(dateTime ? DateTimeMark.size() : VariantMark.size());
    if (payload.endsWith(QLatin1Char(')')))
        payload.chop(1);
    const QByteArray bytes = payload.toLatin1();
    if (bytes.size() < 4)
        return QStringLiteral("a cut serialised value");
    const quint32 typeId = typeIdOf(bytes);
    if (dateTime ? isPlainDateTime(bytes) : isFixedSizeQt4Type(typeId))
        return QString();
    return QStringLiteral("a serialised value of type %1").arg(typeId);
}

bool isStorableElement(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return true; // written as text
    default:
        break;
    }
    // Everything else is written as a serialised value: write it the same way and check it.
    const bool dateTime = value.userType() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    const QString element = (dateTime ? QString(DateTimeMark) : QString(VariantMark))
        + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
    return blobProblem(element).isEmpty();
}

} // namespace

SettingsFileCheck::SettingsFileCheck(const QString& path)
{
    // Read only when it is the user's own regular file, without waiting on whatever else
    // stands at the path, and never beyond a size far above any real use.
    Tavix::UserFile file(path);
    QByteArray data;
    switch (file.read(&data)) {
    case Tavix::UserFile::Status::Missing:
        return;
    case Tavix::UserFile::Status::Ok:
        break;
    case Tavix::UserFile::Status::TooLarge:
        // Set aside unread, like a damaged file.
        m_state = State::Readable;
        m_hostileDetail = QStringLiteral("it is larger than %1 bytes").arg(file.limit());
        m_hostileOutsideValues = true;
        m_digest = QCryptographicHash::hash(file.problem().toUtf8(), QCryptographicHash::Sha1);
        return;
    case Tavix::UserFile::Status::Refused:
    case Tavix::UserFile::Status::Failed:
        m_state = State::Unreadable;
        m_readError = file.problem();
        m_digest = QCryptographicHash::hash(m_readError.toUtf8(), QCryptographicHash::Sha1);
        return;
    }
    m_state = State::Readable;
    m_digest = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    examine(data);
    if (isHostile())
        cure(data);
}

// The file without the lines set aside, offered when a second look finds it sound.
void SettingsFileCheck::cure(const QByteArray& data)
{
    if (m_hostileOutsideValues || m_setAside.isEmpty())
        return;
    QByteArray readable;
    int from = 0;
    for (const auto& range : m_setAsideBytes) {
        readable += data.mid(from, range.first - from);
        from = range.second;
        // The line end goes with the line.
        if (from < data.size() && data.at(from) == '\r')
            ++from;
        if (from < data.size() && data.at(from) == '\n')
            ++from;
    }
    readable += data.mid(from);
    SettingsFileCheck second;
    second.m_state = State::Readable;
    second.examine(readable);
    if (second.isHostile())
        return;
    m_curable = true;
    m_readable = readable;
}

QString SettingsFileCheck::setAsideSummary() const
{
    QStringList parts;
    for (const SetAside& entry : m_setAside)
        parts.append(QStringLiteral("%1 (line %2: %3)").arg(entry.key).arg(entry.line).arg(entry.detail));
    return parts.join(QStringLiteral("; "));
}

bool SettingsFileCheck::isStorable(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return true;
    if (value.userType() != QMetaType::QVariantList)
        return isStorableElement(value);
    for (const QVariant& element : value.toList()) {
        if (!isStorableElement(element))
            return false;
    }
    return true;
}

void SettingsFileCheck::examine(const QByteArray& data)
{
    int pos = 0;
    if (data.startsWith("\xef\xbb\xbf")) {
        m_codec = QTextCodec::codecForName("UTF-8");
        pos = 3;
    }
    const int textStart = pos;

    int lineNumber = 1;
    int countedTo = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        for (; countedTo < line.start; ++countedTo) {
            if (data.at(countedTo) == '\n')
                ++lineNumber;
        }
        if (data.at(line.start) == '[') {
            const int close = data.indexOf(']', line.start);
            if (close < 0 || close >= line.end || holdsControlBytes(data, line.start, line.end))
                markStray(lineNumber);
            else
                m_section = QString::fromLatin1(data.mid(line.start + 1, close - line.start - 1)).trimmed();
        } else if (line.equals < 0) {
            markStray(lineNumber);
        } else {
            if (holdsControlBytes(data, line.start, line.end))
                markStray(lineNumber);
            examineValue(data, line, lineNumber);
        }
    }

    // Every serialised value the bytes can decode to must be one examined above; one that
    // hides in a key, a comment or a line split in some other way makes the file hostile too.
    const QString everything = decodeValue(data, textStart, data.size(), m_codec, false).join(QString());
    if (serialisedMarks(everything) > m_serialisedMarks) {
        m_hostileOutsideValues = true;
        markHostile(0, QStringLiteral("a serialised value outside any value"));
    }
}

void SettingsFileCheck::examineValue(const QByteArray& data, const Line& line, int lineNumber)
{
    const QStringList elements = decodeValue(data, line.equals + 1, line.end, m_codec, true);
    QString problem;
    for (const QString& element : elements) {
        const int marks = serialisedMarks(element);
        m_serialisedMarks += marks;
        if (marks == 0 || !problem.isEmpty())
            continue;
        if (element.startsWith(VariantMark) || element.startsWith(DateTimeMark))
            problem = blobProblem(element);
        else
            problem = QStringLiteral("a serialised value in the middle of a text");
    }
    if (problem.isEmpty())
        return;
    markHostile(lineNumber, problem);
    QString key;
    for (const char c : data.mid(line.start, line.equals - line.start).trimmed().left(80))
        key += c >= 0x20 && c < 0x7f ? QLatin1Char(c) : QLatin1Char('?');
    if (!m_section.isEmpty() && m_section != QLatin1String("General"))
        key = m_section + QLatin1Char('/') + key;
    m_setAside.append(SetAside{key, lineNumber, problem});
    m_setAsideBytes.append(qMakePair(line.start, line.end));
}

void SettingsFileCheck::markStray(int lineNumber)
{
    if (m_strayLines++ == 0)
        m_firstStrayLine = lineNumber;
}

void SettingsFileCheck::markHostile(int lineNumber, const QString& what)
{
    if (!m_hostileDetail.isEmpty())
        return;
    m_hostileDetail = lineNumber > 0 ? QStringLiteral("line %1 holds %2").arg(lineNumber).arg(what)
                                     : QStringLiteral("it holds %1").arg(what);
}

// The next logical line from pos, split as QSettings splits it: blanks and empty lines
// before it skipped, comments (";" at a line start) skipped, a backslash taking the
// next character with it, quotes spanning line ends, and an unquoted ";" ending the
// line. equals is the first "=" outside quotes, -1 without one.
bool SettingsFileCheck::nextLine(const QByteArray& data, int& pos, Line& line)
{
    const int size = data.size();
    int start = pos;
    while (start < size && (data.at(start) == ' ' || data.at(start) == '\t' || data.at(start) == '\n'
                            || data.at(start) == '\r'))
        ++start;

    bool inQuotes = false;
    int equals = -1;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && equals < 0)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    line.equals = equals;
    return i > start;
}

// QSettings writes control characters as escapes; raw ones come from something else.
bool SettingsFileCheck::holdsControlBytes(const QByteArray& data, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const uchar c = uchar(data.at(i));
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return true;
    }
    return false;
}
