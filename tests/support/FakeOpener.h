#ifndef TAVIX_TEST_FAKEOPENER_H
#define TAVIX_TEST_FAKEOPENER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The desktop's opener of addresses ("xdg-open") as a test wants it: a script in a folder
// of its own that writes down each address it is handed and ends with the given status,
// or stays running a while, as an opener does that waits on the mail program it started,
// or answers only after a while (4.5 s to fail, 1.5 s to succeed), as a slow one does.
// While it lives its folder leads this process's PATH, and the folder alone stands for
// the PATH when the test wants no opener at all.
class FakeOpener
{
public:
    enum Behaviour { Succeeds, Fails, StaysRunning, Missing, FailsLate, SucceedsLate };

    explicit FakeOpener(Behaviour behaviour);
    ~FakeOpener();

    // The folder to put before a program's PATH.
    QString folder() const { return m_dir.path(); }
    // The addresses it was handed, one a line, in order.
    QStringList opened() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

#endif
