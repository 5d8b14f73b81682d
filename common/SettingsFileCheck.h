#ifndef TAVIX_SETTINGSFILECHECK_H
#define TAVIX_SETTINGSFILECHECK_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QTextCodec;
class QVariant;

// Examines a settings file of QSettings' native (ini) format before QSettings reads it.
//
// QSettings decodes a value written as "@Variant(…)" or "@DateTime(…)" with QDataStream,
// which trusts the counts in the data: a few bytes of a damaged or hostile file can ask
// for gigabytes and end the process. The check splits the file into lines and values
// the way QSettings does, without decoding anything, and accepts such a value only when
// it holds one of the fixed-size types Qt itself writes that way (colours, dates, times,
// geometry, plain numbers). A file with any other serialised value is hostile: it must
// be moved aside before QSettings reads a value from it.
//
// A hostile value costs only its own line: setAside() names each such setting, and
// readableData() is the file without those lines, offered only when what is left is
// sound (isCurable()). A serialised value hidden outside a value line (in a key, a
// comment) leaves the whole file hostile.
//
// Lines that are no settings at all (random bytes, control characters, a line without
// "=", an unclosed section header) are counted as stray; QSettings skips them, and a
// rewrite of the file drops them.
class SettingsFileCheck
{
public:
    enum class State { Missing, Unreadable, Readable };

    explicit SettingsFileCheck(const QString& path);

    State state() const { return m_state; }
    QString readError() const { return m_readError; }
    bool isHostile() const { return !m_hostileDetail.isEmpty(); }
    QString hostileDetail() const { return m_hostileDetail; }
    int strayLineCount() const { return m_strayLines; }
    int firstStrayLine() const { return m_firstStrayLine; }
    // A digest of the file's bytes, to tell whether it changed since it was last reported.
    QByteArray digest() const { return m_digest; }

    // One setting whose value cannot be read safely.
    struct SetAside {
        QString key;    // "Group/Key" as written in the file, printable characters only
        int line = 0;   // where it starts in the file, from 1
        QString detail; // what it holds
    };
    QList<SetAside> setAside() const { return m_setAside; }
    // Whether the file without the settings set aside is sound.
    bool isCurable() const { return m_curable; }
    QByteArray readableData() const { return m_readable; }
    // "Key (line n: what it holds)" for each setting set aside, joined by "; ".
    QString setAsideSummary() const;

    // Whether QSettings writes the value in a form this check accepts when read back.
    static bool isStorable(const QVariant& value);

private:
    struct Line {
        int start = 0;
        int end = 0;
        int equals = -1;
    };

    SettingsFileCheck() = default;
    void examine(const QByteArray& data);
    void examineValue(const QByteArray& data, const Line& line, int lineNumber);
    void markStray(int lineNumber);
    void markHostile(int lineNumber, const QString& what);
    void cure(const QByteArray& data);

    static bool nextLine(const QByteArray& data, int& pos, Line& line);
    static bool holdsControlBytes(const QByteArray& data, int from, int to);

    State m_state = State::Missing;
    QString m_readError;
    QString m_hostileDetail;
    QTextCodec* m_codec = nullptr;
    int m_strayLines = 0;
    int m_firstStrayLine = 0;
    int m_serialisedMarks = 0;
    QByteArray m_digest;
    // Per value line examined: whether it is set aside, with its key and bytes.
    QString m_section;
    QList<SetAside> m_setAside;
    QList<QPair<int, int>> m_setAsideBytes; // [start, end) of each line set aside
    bool m_hostileOutsideValues = false;
    bool m_curable = false;
    QByteArray m_readable;
};

#endif
