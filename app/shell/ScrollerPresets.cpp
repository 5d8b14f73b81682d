/*
 * Builds sets of kinetic scrolling properties from two tables of numbers. fromColumn() turns a
 * table into a QScrollerProperties; the startup set is the base table with three metrics replaced,
 * and the standard set is the library one. Only installStartupScrollerProperties() changes global
 * state.
 */
#include "ScrollerPresets.h"

#include <QEasingCurve>
#include <QMetaType>

namespace {

using SP = QScrollerProperties;

// The position in numbers is the QScrollerProperties::ScrollMetric value, so entries must not be
// reordered or left out.
struct Column {
    qreal numbers[17]; // metrics 0 to 16; metric 4 (the curve) is skipped
    int overshoot;     // metrics 17 and 18
    int frameRate;     // metric 19
};

// Metrics 0..16 in index order; the value at index 4 is a placeholder for the curve.
const Column BaseColumn = {
    {0, 0.0025, 0.85, 0, 0, 1.0, 0.0195, 6.84, 0.0684, 0.125, 3.0, 0.25, 1.0, 1.0, 0.3, 0.3, 0.5},
    SP::OvershootWhenScrollable, SP::Fps30};
const Column LibraryColumn = {
    {0.25, 0.005, 0.8, 0, 0, 0.125, 0.05, 0.5, 0.0665, 1.25, 3.0, 0.5, 0.3, 0.5, 1.0, 0.5, 0.7},
    SP::OvershootWhenScrollable, SP::Standard};

// Registering a type again returns its existing id, so calling this for every set built is
// harmless.
void registerMetricTypes()
{
    qRegisterMetaType<SP::OvershootPolicy>("QScrollerProperties::OvershootPolicy");
    qRegisterMetaType<SP::FrameRates>("QScrollerProperties::FrameRates");
}

QScrollerProperties fromColumn(const Column& column)
{
    registerMetricTypes();
    // Starts from the current application default, but every metric from 0 to 19 is overwritten
    // below, so an installed default does not leak into the result.
    QScrollerProperties properties;
    for (int metric = SP::MousePressEventDelay; metric <= SP::OvershootScrollTime; ++metric) {
        const auto m = SP::ScrollMetric(metric);
        // The curve needs a QEasingCurve, not a number, so the 0 at index 4 is never read.
        if (m == SP::ScrollingCurve)
            properties.setScrollMetric(m, QVariant::fromValue(QEasingCurve(QEasingCurve::OutQuad)));
        else
            properties.setScrollMetric(m, column.numbers[metric]);
    }
    const auto overshoot = SP::OvershootPolicy(column.overshoot);
    properties.setScrollMetric(SP::HorizontalOvershootPolicy, QVariant::fromValue(overshoot));
    properties.setScrollMetric(SP::VerticalOvershootPolicy, QVariant::fromValue(overshoot));
    properties.setScrollMetric(SP::FrameRate, QVariant::fromValue(SP::FrameRates(column.frameRate)));
    return properties;
}

} // namespace

QScrollerProperties baseScrollerProperties()
{
    return fromColumn(BaseColumn);
}

QScrollerProperties startupScrollerProperties()
{
    // The base values replaced here are 0 for the press delay, 1.0 for deceleration and 0.85 for
    // smoothing.
    QScrollerProperties properties = baseScrollerProperties();
    properties.setScrollMetric(SP::MousePressEventDelay, 0.05);
    properties.setScrollMetric(SP::DecelerationFactor, 0.125);
    properties.setScrollMetric(SP::DragVelocitySmoothingFactor, 0.55);
    return properties;
}

QScrollerProperties libraryScrollerProperties()
{
    return fromColumn(LibraryColumn);
}

QScrollerProperties standardScrollerProperties()
{
    return libraryScrollerProperties();
}

void installStartupScrollerProperties()
{
    // The default applies to QScrollerProperties objects created afterwards; existing ones keep
    // their values, so call this before scrollers are set up.
    QScrollerProperties::setDefaultScrollerProperties(startupScrollerProperties());
}
