// How long the host takes to give the contacts matching a typed prefix of one to three
// letters from an address book of 10,000 contacts, through the real provider plug-in,
// against a plain loop testing the same names in the same run. And how long reading an
// address book file of 100,000 cards takes, against reading the same bytes whole and
// splitting them into lines, with the peak memory of the reading over the file's size.
#include "AddressBook.h"
#include "BenchSupport.h"
#include "Paths.h"
#include "QContactDetail.h"
#include "UnifiedPluginManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace QtMobility;

namespace {

const int contactCount = 10000;
const int rounds = 20;

// The index wraps after 14 parts, so callers divide by 7, 14 or 196 to vary the syllables of one
// name at different paces. n must not be negative.
QString syllable(int n)
{
    static const char* parts[] = {"an", "be", "ca", "do", "el", "fi", "ga", "ho", "ir", "ju", "ka", "lo", "ma", "ne"};
    return QString::fromLatin1(parts[n % 14]);
}

// Counts a contact once even when several of its names match, ignoring case. It works on a list
// fetched beforehand, so only the matching is timed.
int plainLoop(const QList<QContact>& contacts, const QString& prefix)
{
    int found = 0;
    for (const QContact& c : contacts) {
        const QContactName name = c.detail(QContactName::DefinitionName);
        if (name.firstName().startsWith(prefix, Qt::CaseInsensitive) || name.lastName().startsWith(prefix, Qt::CaseInsensitive)
            || c.displayLabel().startsWith(prefix, Qt::CaseInsensitive))
            ++found;
    }
    return found;
}

const int fileContacts = 100000;
const int fileRuns = 5;

bool writeBookFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < fileContacts; ++i) {
        // For i = 15 the first name is "Be" + "be" and the last name "ca" + "an" + "15", giving
        // "Bebe caan15". First names repeat after 196 cards; the number keeps every last name
        // different.
        const QByteArray first = syllable(i).toUpper().left(1).toUtf8() + syllable(i).mid(1).toUtf8() + syllable(i / 14).toUtf8();
        const QByteArray last = syllable(i / 7).toUtf8() + syllable(i / 196).toUtf8() + QByteArray::number(i);
        // A card as a phone exports one: typed numbers and addresses and a stamp.
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last
                   + "\r\nTEL;TYPE=CELL:+358 40 " + QByteArray::number(1000000 + i) + "\r\nEMAIL;TYPE=INTERNET:"
                   + first.toLower() + "." + last.toLower() + "@example.org\r\nREV:2026-01-15T09:30:00Z\r\nEND:VCARD\r\n");
    }
    return file.error() == QFileDevice::NoError;
}

void benchFileLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.vcf"));
    if (!writeBookFile(path)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    const qint64 fileBytes = QFileInfo(path).size();
    // The order matters: the peak is reset, the memory in use noted, and the file read once before
    // any timed run, since memory kept from earlier runs could hide the growth.
    const bool peakReset = resetPeakResident();
    const long before = residentKiB();
    int loaded = AddressBook::readVCardFile(path).size();
    const long peak = peakResidentKiB();
    // Memory is in KiB and the file in bytes: a growth of 30,000 KiB over a file of 15,360,000
    // bytes gives 2.00. A ratio of -1 says the peak could not be reset, so no figure was taken.
    const double memRatio = peakReset ? double(peak - before) * 1024.0 / double(fileBytes) : -1.0;
    int lines = 0;
    const QByteArray fields = "case=load contacts=" + QByteArray::number(loaded) + " file_bytes="
                              + QByteArray::number(fileBytes) + " mem_ratio=" + QByteArray::number(memRatio, 'f', 2)
                              + " mem_goal=4";
    // Both sides store their counts outside the lambdas, for the check after the runs. Each card
    // has eight lines, so the split gives 800,001 pieces, the last one empty.
    benchAgainstReference(
        fileRuns, fields, {"parse", [&] { loaded = AddressBook::readVCardFile(path).size(); }},
        {"readall_split", [&] {
             QFile file(path);
             file.open(QIODevice::ReadOnly);
             lines = file.readAll().split('\n').size();
         }});
    if (loaded != fileContacts || lines <= fileContacts)
        fprintf(stderr, "read %d contacts and %d lines of %d cards\n", loaded, lines, fileContacts);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is made, because Qt picks its platform plug-in there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plug-in logs every search; only errors matter here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    Tavix::Paths::setShareDirOverride(QStringLiteral(TAVIX_STAGE_SHARE_DIR));
    benchFileLoad();
    for (int i = 0; i < contactCount; ++i) {
        QContact contact;
        QContactName name;
        // The same naming as in the book file, so each prefix below finds matches: contact 44 is
        // "Cado", which "cad" matches.
        name.setFirstName(syllable(i).toUpper().left(1) + syllable(i).mid(1) + syllable(i / 14));
        name.setLastName(syllable(i / 7) + syllable(i / 196) + QString::number(i));
        contact.saveDetail(name);
        AddressBook::add(contact);
    }
    Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
    host->loadPlugins();
    const QList<QContact> contacts = AddressBook::contacts();

    QTextStream out(stdout);
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("be"), QStringLiteral("cad")}) {
        QElapsedTimer timer;
        timer.start();
        int hostFound = 0;
        // Each figure is the mean of all rounds, and the count kept is that of the last one.
        for (int r = 0; r < rounds; ++r)
            hostFound = host->values(1, prefix).size();
        const qint64 hostNs = timer.nsecsElapsed() / rounds;
        timer.restart();
        int loopFound = 0;
        for (int r = 0; r < rounds; ++r)
            loopFound = plainLoop(contacts, prefix);
        // At least 1 ns, so that the ratio never divides by zero.
        const qint64 loopNs = qMax<qint64>(1, timer.nsecsElapsed() / rounds);
        // Both counts are printed so that a host finding other contacts than the loop shows up.
        // The times are cut to whole microseconds, while the ratio is taken from the nanoseconds.
        out << "name=values_prefix" << prefix.size() << " contacts=" << contactCount << " found=" << hostFound
            << " reference_found=" << loopFound << " host_us=" << hostNs / 1000 << " loop_us=" << loopNs / 1000
            << " ratio=" << QString::number(double(hostNs) / double(loopNs), 'f', 2) << " goal=10\n";
    }
    return 0;
}
