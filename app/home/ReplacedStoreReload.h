#ifndef TAVIX_REPLACEDSTORERELOAD_H
#define TAVIX_REPLACEDSTORERELOAD_H

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Shows the tasks of a store file that replaced the open one. The pool writes into the
// new file at once; loading it anew frees every record and query that the screens hold,
// so that waits for a quiet moment: the home in front with no other window, popup, menu
// or box open. An open editor keeps its task until the user leaves it, and its edit is
// written first. What could not be written yet keeps the former records until it is.
//
// Log line others wait for:
//   INFO "Loaded the replaced task store: N tasks"   once the new file's records are in.
class ReplacedStoreReload : public QObject
{
    Q_OBJECT

public:
    // How often a waiting reload looks again for a quiet moment while a screen is open.
    static constexpr int RetryMs = 1000;

    explicit ReplacedStoreReload(QWidget* home);

    // A replaced store is open: its tasks show at the next quiet moment, within a moment
    // when that is now.
    void follow();

private:
    // Whether nothing but the home is open, so that no screen holds a record.
    bool quiet() const;
    void attempt();

    QPointer<QWidget> m_home;
    QTimer* m_retry = nullptr;
    bool m_waiting = false;
};

#endif
