#ifndef TAVIX_GRAPHICSWINDOW_H
#define TAVIX_GRAPHICSWINDOW_H

#include "PrimaryWindow.h"

// A screen shown inside a graphics scene. Under a graphics window it shares that
// window's view and slides in and out of it; otherwise it gets a view of its own, an
// 800 x 424 stacked top-level window. The window makes and owns its content.
template<class T>
class GraphicsWindow : public PrimaryWindow<T>
{
public:
    explicit GraphicsWindow(Window* parent, int kind = Window::Graphics) : PrimaryWindow<T>(new Window::Private)
    {
        initGraphics(this->d_func(), this, parent, kind, new T(nullptr));
        Window::Private::adoptContent(this->d_func(), this);
    }

    ~GraphicsWindow() override { Window::Private::closeSubtree(this); }

protected:
    static void initGraphics(Window::Private* d, Window* window, Window* parent, int kind, T* content)
    {
        Window::Private::initGraphics(d, window, parent, kind, content);
    }
};

#endif
