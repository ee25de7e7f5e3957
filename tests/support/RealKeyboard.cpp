/*
 * Loads the X11 and Xtst libraries by soname version 6 at run time and resolves the five functions
 * it needs, opening a display connection only if every one resolved. type() then sends key presses
 * and releases through the XTest extension and flushes them all in one go.
 */
#include "RealKeyboard.h"

#include <QLibrary>
#include <utility>

namespace {

template <typename F> F resolve(QLibrary &library, const char *name)
{
    return reinterpret_cast<F>(library.resolve(name));
}

} // namespace

RealKeyboard::RealKeyboard()
{
    QLibrary x11(QStringLiteral("X11"), 6);
    QLibrary xtest(QStringLiteral("Xtst"), 6);
    using Open = Display *(*)(const char *);
    const auto open = resolve<Open>(x11, "XOpenDisplay");
    m_keycode = resolve<KeysymToKeycode>(x11, "XKeysymToKeycode");
    m_flush = resolve<Flush>(x11, "XFlush");
    m_close = resolve<Close>(x11, "XCloseDisplay");
    m_fakeKey = resolve<FakeKey>(xtest, "XTestFakeKeyEvent");
    // A connection of its own: the server treats it as any other client.
    if (open && m_keycode && m_flush && m_close && m_fakeKey)
        m_display = open(nullptr);
}

RealKeyboard::~RealKeyboard()
{
    if (m_display)
        m_close(m_display);
}

void RealKeyboard::type(const QList<Stroke> &strokes)
{
    for (const Stroke &stroke : strokes) {
        const unsigned int key = m_keycode(m_display, stroke.key);
        const unsigned int modifier = stroke.modifier ? m_keycode(m_display, stroke.modifier) : 0;
        // The gap applies to the first event of the stroke: with a modifier it delays the modifier
        // press and is then set to 0, so the key press follows at once; without a modifier it
        // delays the key press.
        unsigned long delay = stroke.gapMs;
        if (modifier)
            m_fakeKey(m_display, modifier, 1, std::exchange(delay, 0));
        m_fakeKey(m_display, key, 1, delay);
        m_fakeKey(m_display, key, 0, 0);
        if (modifier)
            m_fakeKey(m_display, modifier, 0, 0);
    }
    // Nothing reaches the server until it is flushed; type() expects available() to be true, since
    // it uses the display and function pointers as they stand.
    m_flush(m_display);
}
