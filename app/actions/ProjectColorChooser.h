#ifndef TAVIX_PROJECTCOLORCHOOSER_H
#define TAVIX_PROJECTCOLORCHOOSER_H

#include <QColor>
#include <QDialog>

#include <memory>

class QAbstractButton;
struct ProjectColorChooserPrivate;

// The project palette (Config::projectColors) as a grid of colour buttons, named "0" to
// "23" in palette order, eight to a row. A tap makes that colour the current one, reports
// it once through colorChanged() and hides the dialog; the current colour stays checked
// between showings. One chooser per process.
class ProjectColorChooser : public QDialog
{
    Q_OBJECT

public:
    // The chooser, made without a parent on the first call and never destroyed.
    static ProjectColorChooser* instance();

    explicit ProjectColorChooser(QWidget* parent = nullptr);
    ~ProjectColorChooser() override;

    // Marks the button of the colour as current, or none when the palette lacks it.
    // Silent: no signal and no hiding, so a caller can preselect a task's colour.
    void setColor(const QColor& color);
    // The current colour; invalid before any choice.
    QColor color() const;

signals:
    void colorChanged(const QColor& color);

private slots:
    void colorToggled(bool checked);

private:
    std::unique_ptr<ProjectColorChooserPrivate> d;
};

#endif
