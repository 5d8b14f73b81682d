#ifndef TAVIX_INSTANCINGRUN_H
#define TAVIX_INSTANCINGRUN_H

#include <QByteArray>

// One instancing of every recurrence in a pool of its own, the job of a short-lived
// process of the service's (TavixDaemon started with Argument): the whole store's records
// go with that process, and the service that sleeps between alarms stays as small as if it
// had never read them.
//
// The store is read and instanced without the store's owner lock (Tavix::PoolOwnerLock),
// so that a main program starting meanwhile loads beside the read instead of waiting for
// it. The result is written only under that lock, and only over the very store it came
// from: a main program that took the store meanwhile instances it itself, and never the
// same recurrence twice. Until the run writes Writing on its standard output it holds
// nothing and may be ended at any moment.
class InstancingRun
{
public:
    static const char* const Argument;
    static const QByteArray Writing;

    // The exit status of the run's process.
    enum Outcome {
        Instanced = 0,
        Failed = 1,
        // The store changed under the read: nothing was written, a later run takes it.
        StoreChanged = 2,
        // A main program holds the store: it is the one to instance.
        LeftToMainProgram = 3,
    };

    static Outcome run();
};

#endif
