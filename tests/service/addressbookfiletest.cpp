// The service's copy of the user's address book follows the vCard file: loaded at start,
// loaded again when the file is written in place or replaced.
#include "AddressBook.h"
#include "AddressBookFile.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray cards(const QStringList& names)
{
    QByteArray text;
    for (const QString& name : names)
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name.toUtf8() + "\r\nTEL:040 1234567\r\nEND:VCARD\r\n";
    return text;
}

QStringList labels()
{
    QStringList names;
    for (const QtMobility::QContact& contact : AddressBook::contacts())
        names.append(contact.displayLabel());
    return names;
}

} // namespace

class AddressBookFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir().mkpath(Tavix::Paths::userDataDir()); }

    void shouldFollowTheFile_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced") << true;
    }

    void shouldFollowTheFile()
    {
        QFETCH(bool, replaced);
        const QString path = Tavix::Paths::addressBookFile();
        QFile::remove(path);
        AddressBook::clear();
        AddressBookFile book(path);
        QCOMPARE(labels(), QStringList());

        QSignalSpy reloads(&book, &AddressBookFile::reloaded);
        if (replaced) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cards({"Anna", "Bert"}));
            QVERIFY(file.commit());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cards({"Anna", "Bert"}));
        }
        QVERIFY(reloads.wait(10000) || reloads.count() > 0);
        QCOMPARE(labels(), (QStringList{"Anna", "Bert"}));
        QCOMPARE(AddressBook::contacts().first().localId(), 1u);

        QFile::remove(path);
        QVERIFY(QTest::qWaitFor([&] { return labels().isEmpty(); }, 10000));
    }
};

QTEST_GUILESS_MAIN(AddressBookFileTest)
#include "addressbookfiletest.moc"
