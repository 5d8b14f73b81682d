#ifndef TAVIX_RUNINTHREAD_H
#define TAVIX_RUNINTHREAD_H

#include "StoreLocker.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

// Runs object->member() on a worker of Qt's global thread pool while holding the store
// lock, then has target run its method named slot (without argument list, for example
// "binaryLoaded") from the event loop of target's thread. Without target or slot nothing
// follows. The caller's thread never waits.
//
// The object must outlive the call. The target may be deleted at any time: whether it
// still exists is checked on its own thread, and a completion for a deleted target is
// dropped.
template<class T, class R>
void runInThread(T* object, R (T::*member)(), QObject* target = nullptr, const char* slot = nullptr)
{
    class MyRunnable : public QRunnable
    {
    public:
        MyRunnable(T* object, R (T::*member)(), QObject* target, const char* slot)
            : m_object(object)
            , m_member(member)
            , m_target(target)
            , m_slot(slot)
        {
            setAutoDelete(true);
            if (target && slot && target->thread()) {
                // Lives in the target's thread and carries the completion there.
                m_relay = new QObject;
                m_relay->moveToThread(target->thread());
            }
        }

        void run() override
        {
            {
                Tavix::StoreLocker locker;
                (m_object->*m_member)();
            }
            if (!m_relay)
                return;
            QObject* relay = m_relay;
            const QPointer<QObject> target = m_target;
            const char* slot = m_slot;
            QMetaObject::invokeMethod(
                relay,
                [relay, target, slot]() {
                    if (target)
                        QMetaObject::invokeMethod(target.data(), slot, Qt::DirectConnection);
                    delete relay;
                },
                Qt::QueuedConnection);
        }

    private:
        T* m_object;
        R (T::*m_member)();
        QPointer<QObject> m_target;
        const char* m_slot;
        QObject* m_relay = nullptr;
    };

    QThreadPool::globalInstance()->start(new MyRunnable(object, member, target, slot));
}

#endif
