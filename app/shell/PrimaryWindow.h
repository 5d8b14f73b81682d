#ifndef TAVIX_PRIMARYWINDOW_H
#define TAVIX_PRIMARYWINDOW_H

#include "Window.h"
#include "WindowPrivate.h"

// A window whose content is a widget of the screen class T. Created only through
// NativeWindow<T> or GraphicsWindow<T>.
template<class T>
class PrimaryWindow : public Window
{
public:
    // The content, or null once it has been destroyed.
    T* content() const { return static_cast<T*>(contentWidget()); }

protected:
    explicit PrimaryWindow(Private* d) : Window(d) {}

    static void initContent(Private* d, Window* window, Window* parent, int kind, T* content)
    {
        Private::initContent(d, window, parent, kind, content);
    }
};

#endif
