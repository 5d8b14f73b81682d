/*
 * Paints a form's background, rescaling the kept pixmap only when the image or the form's size has
 * changed.
 */
#include "FormBackground.h"

#include "Config.h"

#include <QPainter>
#include <QWidget>

void FormBackground::paint(QWidget* form)
{
    const QPixmap source = Config::instance()->backgroundPixmap();
    // Equal cache keys mean the same image content.
    if (source.cacheKey() != m_sourceKey) {
        m_sourceKey = source.cacheKey();
        m_pixmap.set(source, form->size());
    } else if (m_pixmap.scaled().size() != form->size()) {
        m_pixmap.rescale(form->size());
    }
    QPainter painter(form);
    m_pixmap.draw(painter, form->rect());
}
