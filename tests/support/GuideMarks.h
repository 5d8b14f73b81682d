#ifndef TAVIX_TEST_GUIDEMARKS_H
#define TAVIX_TEST_GUIDEMARKS_H

#include "GuideModule.h"
#include "GuideViews.h"
#include "HelpOverlay.h"
#include "Screenshots.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>

// The steps of a guide, read from its page, and where each points on the screen it covers:
// the guide that shows over the screen, or a page loaded for a screen shown alone. Tests
// that use it link Qt5::QuickWidgets.
class GuideMarks
{
public:
    // The guide that shows now over covered (HelpOverlay::view()).
    explicit GuideMarks(QWidget* covered)
        : m_covered(covered)
        , m_view(qobject_cast<QQuickWidget*>(HelpOverlay::view()))
    {
        if (m_view && m_view->rootObject())
            m_steps = QQmlListReference(m_view->rootObject(), "elements");
    }

    // The page's steps for covered, without the guide's view.
    GuideMarks(QWidget* covered, const QUrl& page)
        : m_covered(covered)
        , m_view(nullptr)
        , m_page(page)
        , m_engine(new QQmlEngine)
    {
        GuideModule::initialise();
        // Its plug-in makes the gesture simulator known to QML.
        GuideViews::factory();
        m_engine->addImportPath(GuideModule::importPath());
        QQmlComponent component(m_engine.data(), page);
        m_root.reset(component.create());
        if (m_root)
            m_steps = QQmlListReference(m_root.data(), "elements");
        m_errors = component.errorString();
    }

    // Why the page did not load; empty when it did.
    QString errors() const { return m_errors; }

    QUrl page() const { return m_view ? m_view->source() : m_page; }
    int count() const { return m_steps.count(); }

    QPoint point(int step) const
    {
        const QObject* element = m_steps.at(step);
        return QPoint(element->property("x").toInt(), element->property("y").toInt());
    }

    // Empty when the step's point lies on the shown widget of that name within the covered
    // screen, well inside the screen; else what is wrong.
    QString misplaced(int step, const QString& target) const
    {
        const QPoint at = point(step);
        const QString where = QStringLiteral("step %1 at %2,%3").arg(step + 1).arg(at.x()).arg(at.y());
        if (!m_root && (!m_view || m_view->parentWidget() != m_covered || m_view->geometry() != m_covered->rect()))
            return QStringLiteral("the guide does not cover the screen");
        const QWidget* widget = m_covered->findChild<QWidget*>(target);
        if (!widget || !widget->isVisibleTo(m_covered))
            return QStringLiteral("%1: no %2 shows").arg(where, target);
        const QRect place(widget->mapTo(m_covered, QPoint(0, 0)), widget->size());
        if (!place.intersected(m_covered->rect()).contains(at))
            return QStringLiteral("%1 is not on %2 (%3,%4 %5x%6)")
                .arg(where, target)
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height());
        if (!m_covered->rect().adjusted(10, 10, -10, -10).contains(at))
            return QStringLiteral("%1 is at the screen's edge").arg(where);
        return QString();
    }

    // What is wrong with where the steps of the screen's page point, one step after the
    // other: empty when each lies on the widget named for it (an empty name: a step that
    // points at no control, such as a hint with the pointer off the screen).
    static QString misplacedOn(QWidget* screen, const QString& page, const QStringList& targets)
    {
        const GuideMarks marks(screen, QUrl(GuideModule::pageUrl(page)));
        if (marks.count() != targets.size())
            return QStringLiteral("%1 has %2 steps %3").arg(page).arg(marks.count()).arg(marks.errors());
        QStringList misplaced;
        for (int step = 0; step < targets.size(); ++step) {
            if (!targets.at(step).isEmpty())
                misplaced << marks.misplaced(step, targets.at(step));
        }
        misplaced.removeAll(QString());
        return misplaced.join(QLatin1Char('\n'));
    }

    // The screen with the guide over it, as it shows now.
    bool save(const QString& name) const
    {
        QApplication::processEvents();
        return Screenshots::save(m_covered, m_covered->grab().toImage(), name + QStringLiteral(".png"));
    }

private:
    QWidget* m_covered;
    QQuickWidget* m_view;
    QUrl m_page;
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QObject> m_root;
    QString m_errors;
    QQmlListReference m_steps;
};

#endif
