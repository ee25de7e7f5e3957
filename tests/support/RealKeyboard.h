#pragma once

#include <QList>

using Display = struct _XDisplay;

// Keys typed on the X server itself, as a keyboard would type them: the
// server hands each to whichever window holds its input focus at that
// moment, and the program reads them from its queue whenever its event
// loop next runs. The libraries are loaded at run time, so the tests that
// need them skip on a machine without them.
class RealKeyboard
{
public:
    RealKeyboard();
    ~RealKeyboard();
    RealKeyboard(const RealKeyboard &) = delete;
    RealKeyboard &operator=(const RealKeyboard &) = delete;

    bool available() const { return m_display != nullptr; }

    // One press of key (an X keysym), with modifier (a keysym, 0 for none)
    // held around it, gapMs after the key before it. Everything is sent at
    // once: the server keeps the gaps while the program is busy.
    struct Stroke
    {
        unsigned long key;
        unsigned long modifier = 0;
        unsigned long gapMs = 0;
    };
    void type(const QList<Stroke> &strokes);

private:
    using FakeKey = int (*)(Display *, unsigned int, int, unsigned long);
    using KeysymToKeycode = unsigned char (*)(Display *, unsigned long);
    using Flush = int (*)(Display *);
    using Close = int (*)(Display *);

    Display *m_display = nullptr;
    FakeKey m_fakeKey = nullptr;
    KeysymToKeycode m_keycode = nullptr;
    Flush m_flush = nullptr;
    Close m_close = nullptr;
};
