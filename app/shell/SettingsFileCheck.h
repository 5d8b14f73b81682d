#ifndef TAVIX_SETTINGSFILECHECK_H
#define TAVIX_SETTINGSFILECHECK_H

#include <QByteArray>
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

    // Whether QSettings writes the value in a form this check accepts when read back.
    static bool isStorable(const QVariant& value);

private:
    struct Line {
        int start = 0;
        int end = 0;
        int equals = -1;
    };

    void examine(const QByteArray& data);
    void examineValue(const QByteArray& data, const Line& line, int lineNumber);
    void markStray(int lineNumber);
    void markHostile(int lineNumber, const QString& what);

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
};

#endif
