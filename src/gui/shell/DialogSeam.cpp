#include "gui/shell/DialogSeam.h"

#include <QList>

namespace notavo::dialogseam {

namespace {
struct State
{
    bool active = false;
    QList<Answer> queue;
    QStringList shown;
    QStringList unexpected;
};
State &state()
{
    static State s;
    return s;
}
} // namespace

void setNextAnswer(int result, const QString &text)
{
    state().active = true;
    state().queue.append(Answer{result, text});
}

bool active()
{
    return state().active;
}

std::optional<Answer> take(const QString &shownText)
{
    State &s = state();
    if (!s.active)
        return std::nullopt;
    s.shown.append(shownText);
    if (s.queue.isEmpty()) {
        s.unexpected.append(shownText);
        return Answer{2, QString()}; // Cancel
    }
    return s.queue.takeFirst();
}

QStringList shown()
{
    return state().shown;
}

QStringList unexpected()
{
    return state().unexpected;
}

int pending()
{
    return static_cast<int>(state().queue.size());
}

void reset()
{
    state() = State{};
}

} // namespace notavo::dialogseam
