#ifndef TAVIX_COLORCHOICEDIALOG_H
#define TAVIX_COLORCHOICEDIALOG_H

#include <QColor>
#include <QDialog>
#include <QList>

class QAbstractButton;

// The colour chooser a finger can use: the room under the frame's bar filled with large
// colour discs in the program's dark look, the colour it starts at marked and shown apart
// as "Current". One tap on a disc chooses its colour and closes the chooser (accepted);
// Cancel or the frame's back arrow close it with nothing chosen (rejected).
class ColorChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorChoiceDialog(const QColor& initial, QWidget* parent = nullptr);

    // The colours offered, in the order of the discs (row by row).
    static QList<QColor> palette();

    // The colour it started at.
    QColor initialColor() const { return m_initial; }
    // The colour tapped; invalid until one is.
    QColor color() const { return m_chosen; }

    // The disc of the colour at an index of palette(), and the disc of the colour it
    // started at.
    QAbstractButton* swatch(int index) const { return m_swatches.value(index); }
    QAbstractButton* currentSwatch() const { return m_current; }

private:
    QAbstractButton* addSwatch(const QColor& colour, QWidget* parent);
    void choose(const QColor& colour);

    QColor m_initial;
    QColor m_chosen;
    QList<QAbstractButton*> m_swatches;
    QAbstractButton* m_current = nullptr;
};

#endif
