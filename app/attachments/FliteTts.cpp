/*
 * Speaks a text in two chained steps: play() starts the synthesiser, which writes a sound file,
 * and the end of that process starts the player on the same file. playing() is emitted as soon as
 * the synthesiser runs, stopped() when the player ends or when stop() cut the synthesis short.
 * setText() has to come before play(), because the text is handed over when the synthesiser
 * starts.
 */
#include "FliteTts.h"

#include "Paths.h"
#include "TavixLog.h"

#include <QProcess>

namespace {

const char* const SynthesiserProgram = "/usr/bin/flite";
const char* const PlayerProgram = "/usr/bin/mplayer";

} // namespace

FliteTts* FliteTts::sm_instance = nullptr;

FliteTts* FliteTts::instance()
{
    if (!sm_instance)
        sm_instance = new FliteTts;
    return sm_instance;
}

FliteTts::FliteTts(QObject* parent)
    : QObject(parent)
    , fliteProcess(new QProcess(this))
    , mplayerProcess(new QProcess(this))
{
    connect(fliteProcess, &QProcess::started, this, &FliteTts::fliteProcessStarted);
    // The exit status is dropped, so a killed synthesiser reaches the slot just as one that ended
    // by itself; synthesisStopped tells the two apart.
    connect(fliteProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode) { fliteProcessStopped(exitCode); });
    connect(mplayerProcess, &QProcess::started, this, &FliteTts::mplayerProcessStarted);
    connect(mplayerProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode) { mplayerProcessStopped(exitCode); });
    // Nobody reads what the programs write.
    fliteProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fliteProcess->setStandardOutputFile(QProcess::nullDevice());
    mplayerProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mplayerProcess->setStandardOutputFile(QProcess::nullDevice());
}

FliteTts::~FliteTts()
{
    if (sm_instance == this)
        sm_instance = nullptr;
    // The synthesiser goes first: its finished() is emitted inside waitForFinished() and can still
    // start the player, which the second round then ends.
    for (QProcess* process : {fliteProcess, mplayerProcess}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

QString FliteTts::text() const
{
    return m_text;
}

void FliteTts::setText(const QString& text)
{
    m_text = text;
}

QProcess* FliteTts::synthesiser() const
{
    return fliteProcess;
}

QProcess* FliteTts::player() const
{
    return mplayerProcess;
}

void FliteTts::play()
{
    if (fliteProcess->state() != QProcess::NotRunning)
        return;
    const QString file = Tavix::Paths::speechFile();
    if (file.isEmpty()) {
        tError() << "No private folder for the speech file; nothing is spoken";
        return;
    }
    // A stop() during an earlier run left this set, and it would keep the player from starting
    // after this one.
    synthesisStopped = false;
    // The text is one argument of its own: no shell sees it.
    fliteProcess->start(QString::fromLatin1(SynthesiserProgram), {QStringLiteral("-t"), m_text, QStringLiteral("-o"), file},
                        QIODevice::ReadWrite);
}

void FliteTts::fliteProcessStarted()
{
    emit playing();
}

void FliteTts::fliteProcessStopped(int exitCode)
{
    // After a stop() the sound file may be half written, so the player is not started and the end
    // is reported here.
    if (synthesisStopped) {
        emit stopped();
        return;
    }
    if (exitCode != 0)
        tWarning() << "The speech synthesiser ended with" << exitCode;
    mplayerProcess->start(QString::fromLatin1(PlayerProgram), {Tavix::Paths::speechFile()}, QIODevice::ReadWrite);
}

void FliteTts::mplayerProcessStarted()
{
}

void FliteTts::mplayerProcessStopped(int)
{
    emit stopped();
}

void FliteTts::stop()
{
    if (fliteProcess->state() != QProcess::NotRunning) {
        // Set before the kill, since the handler of finished() reads it. The player needs no such
        // flag: its end leads to stopped() either way.
        synthesisStopped = true;
        fliteProcess->kill();
    }
    if (mplayerProcess->state() != QProcess::NotRunning)
        mplayerProcess->kill();
}
