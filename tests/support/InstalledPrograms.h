#ifndef TAVIX_TEST_INSTALLEDPROGRAMS_H
#define TAVIX_TEST_INSTALLEDPROGRAMS_H

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The build installed into a scratch folder (DESTDIR, prefix /usr), for end-to-end tests
// that start the programs as a user would. They run in the test's own environment (its
// HOME, runtime folder and private bus) with the installed data and programs.
class InstalledPrograms
{
public:
    // Installs the build named by TAVIX_BUILD_DIR; false with the output in errorText().
    bool install();
    QString errorText() const { return m_error; }

    // An installed program ("TavixDaemon") by its full path.
    QString program(const QString& name) const;
    // The installed data folder ("/usr/share" below the scratch root).
    QString shareDir() const;
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_destination;
    QString m_error;
};

#endif
