#ifndef TAVIX_NATIVEWINDOW_H
#define TAVIX_NATIVEWINDOW_H

#include "PrimaryWindow.h"

// A screen shown as a stacked top-level window over its parent's screen.
//   NativeWindow<T>(parent)          makes the content itself and deletes it when it goes;
//   NativeWindow<T>(content, parent) wraps an existing content (deleting the window
//                                    that held it before) and never deletes it.
// Either way the window deletes itself when its content is destroyed.
template<class T>
class NativeWindow : public PrimaryWindow<T>
{
public:
    explicit NativeWindow(Window* parent) : PrimaryWindow<T>(new Window::Private)
    {
        initNative(this->d_func(), this, parent, Window::Native, new T(nullptr));
        Window::Private::adoptContent(this->d_func(), this);
    }

    NativeWindow(T* content, Window* parent) : PrimaryWindow<T>(new Window::Private)
    {
        initNative(this->d_func(), this, parent, Window::Native, content);
    }

    ~NativeWindow() override { Window::Private::closeSubtree(this); }

protected:
    static void initNative(Window::Private* d, Window* window, Window* parent, int kind, T* content)
    {
        Window::Private::initNative(d, window, parent, kind, content);
    }
};

#endif
