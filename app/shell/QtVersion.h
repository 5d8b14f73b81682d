#ifndef TAVIX_QTVERSION_H
#define TAVIX_QTVERSION_H

#include <QList>
#include <QString>

class QDebug;

// A Qt version as major, minor and patch.
class QtVersion
{
public:
    QtVersion(int major, int minor, int patch);
    // "5.15.8"; missing or non-number parts read as 0.
    explicit QtVersion(const char* text);

    static QtVersion runtimeVersion();
    static QtVersion compileVersion();

    QString toString() const;
    int toNumber() const; // 0xMMNNPP, the form of QT_VERSION
    QList<int> toList() const;
    int component(int which) const; // 0 major, 1 minor, 2 patch

    bool operator==(const QtVersion& other) const;
    bool operator!=(const QtVersion& other) const;
    bool operator<(const QtVersion& other) const;
    bool operator<=(const QtVersion& other) const;
    bool operator>(const QtVersion& other) const;
    bool operator>=(const QtVersion& other) const;

private:
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};

QDebug operator<<(QDebug debug, const QtVersion& version);

#endif
