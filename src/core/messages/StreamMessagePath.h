#pragma once

#include "messages/MessagePath.h"

#include <cstdio>

// Messages as lines "TITLE | TEXT" on a stream, for runs without a window.
class StreamMessagePath : public MessagePath
{
public:
    explicit StreamMessagePath(FILE *stream = stderr);

protected:
    void present(Icon icon, const QString &title, const QString &text) override;
    // No one is there to answer: the choice that changes nothing.
    Answer answer(Choices choices, const QString &title, const QString &text) override;

private:
    FILE *m_stream;
};
