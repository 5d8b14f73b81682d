#ifndef TAVIX_PLUGINHOSTINTERFACE_H
#define TAVIX_PLUGINHOSTINTERFACE_H

// What the main program offers the plug-ins it loads, beside the contract of
// PluginInterfaces.h (which stays as it is): its own message boxes, so that a plug-in's box
// looks like every other box of the program and tests answer it the same way.
//
// The host hands itself to each plug-in object it loads through the dynamic property
// PluginHostProperty, a QObject that implements this interface. A plug-in loaded by any
// other program finds no host there and shows a box of its own.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtPlugin>

class QWidget;

class PluginHostInterface
{
public:
    // A modal information box of the program; the button chosen.
    virtual QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons) = 0;
    // A starter that ends its execute() without success has already shown the user why (a
    // box of its own, or the page it opened): the host adds no box of its own. A box shown
    // through information() during an execution counts as well.
    virtual void reasonShown() = 0;
    // For a starter whose outcome comes only after its execute() has returned (a program
    // it started answers later): called within execute(), the receiver of that outcome, a
    // QObject implementing StarterOutcomeInterface; the starter then returns true and
    // reports to it once, when it knows. Null when the caller waits for no later outcome:
    // the starter then decides within execute(). The receiver goes when its caller does,
    // so the starter keeps it in a QPointer.
    virtual QObject* laterOutcome() = 0;

protected:
    ~PluginHostInterface() = default;
};

#define PluginHostInterface_iid "com.dravmoor.Tavix.PluginHostInterface/1.2"
Q_DECLARE_INTERFACE(PluginHostInterface, PluginHostInterface_iid)

// The receiver of a starter's later outcome (PluginHostInterface::laterOutcome()).
class StarterOutcomeInterface
{
public:
    // The action started.
    virtual void started() = 0;
    // It did not start: the user is told so, with the title and text given, on the screen
    // of the task it was for.
    virtual void failed(const QString& title, const QString& text) = 0;

protected:
    ~StarterOutcomeInterface() = default;
};

#define StarterOutcomeInterface_iid "com.dravmoor.Tavix.StarterOutcomeInterface/1.0"
Q_DECLARE_INTERFACE(StarterOutcomeInterface, StarterOutcomeInterface_iid)

// The property of a plug-in object that carries its host (a QPointer<QObject>).
constexpr char PluginHostProperty[] = "tavixPluginHost";

// The host of a plug-in object, or null when no host handed itself over or it has gone.
inline PluginHostInterface* pluginHost(const QObject* plugin)
{
    const QPointer<QObject> host = plugin->property(PluginHostProperty).value<QPointer<QObject>>();
    return qobject_cast<PluginHostInterface*>(host.data());
}

// Hands the host to a plug-in object.
inline void setPluginHost(QObject* plugin, QObject* host)
{
    plugin->setProperty(PluginHostProperty, QVariant::fromValue(QPointer<QObject>(host)));
}

#endif
