#pragma once
// Answers every message box of the prompt helper while it lives: records each request and
// gives the queued answers in order (0, the first button, when none is left).
#include "library/kvprompt.h"

#include <QList>

namespace kvtest {

struct PromptRecorder
{
    QList<kvPromptRequest> asked;
    QList<int> answers;

    PromptRecorder()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            asked << request;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    ~PromptRecorder() { kvprompt::setAnswerer({}); }
    PromptRecorder(const PromptRecorder &) = delete;
    PromptRecorder &operator=(const PromptRecorder &) = delete;

    // Whether a box whose text contains fragment was shown.
    bool wasAsked(const char *fragment) const
    {
        for (const kvPromptRequest &r : asked) {
            if (r.text.contains(QLatin1String(fragment)))
                return true;
        }
        return false;
    }
};

} // namespace kvtest
