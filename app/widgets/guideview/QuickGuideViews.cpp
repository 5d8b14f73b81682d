/*
 * Creates and drives transparent QML views for the guides behind a plain QWidget interface. The
 * constructor prepares rendering and the QML type before a view exists; a view is then created,
 * loaded with a page and, on request, rendered.
 */
#include "QuickGuideViews.h"

#include "GestureSimulator.h"

#include <QDebug>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml>

QuickGuideViews::QuickGuideViews()
{
    // The program's windows paint without GL; the guides' scene renders in software too.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qmlRegisterType<GestureSimulator>("GestureSimulator", 0, 1, "GestureSimulator");
}

QWidget* QuickGuideViews::createView(const QString& importPath)
{
    // Made without a parent, so the caller must give it one or delete it.
    auto* view = new QQuickWidget;
    view->engine()->addImportPath(importPath);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setClearColor(Qt::transparent);
    // Clicks pass through to the widgets beneath, so a guide can lie over a screen without
    // blocking it.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    return view;
}

QObject* QuickGuideViews::load(QWidget* view, const QUrl& page, QString* errors)
{
    auto* quick = qobject_cast<QQuickWidget*>(view);
    if (!quick)
        return nullptr;
    quick->setSource(page);
    QQuickItem* root = quick->rootObject();
    if (!root && errors) {
        // This QDebug writes into the caller's string, not to the log; noquote() keeps quotation
        // marks and escapes out of the text.
        QDebug(errors).noquote() << quick->errors();
    }
    return root;
}

void QuickGuideViews::renderFrame(QWidget* view)
{
    // Grabbing renders the scene into the image that the view paints.
    if (auto* quick = qobject_cast<QQuickWidget*>(view))
        quick->grabFramebuffer();
}

QObject* QuickGuideViews::rootObject(QWidget* view)
{
    // Null for a widget of another kind, and also for a view that has no page loaded.
    auto* quick = qobject_cast<QQuickWidget*>(view);
    return quick ? quick->rootObject() : nullptr;
}
