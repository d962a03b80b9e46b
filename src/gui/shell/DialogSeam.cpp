#include "gui/shell/DialogSeam.h"

#include <QList>

namespace notavo::dialogseam {

namespace {
struct TState
{
    bool active = false;
    QList<TAnswer> queue;
    bool picksActive = false;
    QList<QVariant> picks;
    QStringList picked;
    QStringList shown;
    QStringList unexpected;
};
TState &state()
{
    static TState s;
    return s;
}
} // namespace

void setNextAnswer(int result, const QString &text)
{
    state().active = true;
    state().queue.append(TAnswer{result, text});
}

bool active()
{
    return state().active;
}

std::optional<TAnswer> take(const QString &shownText)
{
    TState &s = state();
    if (!s.active)
        return std::nullopt;
    s.shown.append(shownText);
    if (s.queue.isEmpty()) {
        s.unexpected.append(shownText);
        return TAnswer{2, QString()}; // Cancel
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
    return static_cast<int>(state().queue.size() + state().picks.size());
}

void setNextPick(const QVariant &value)
{
    state().picksActive = true;
    state().picks.append(value);
}

std::optional<QVariant> takePick(const QString &title)
{
    TState &s = state();
    if (!s.picksActive)
        return std::nullopt;
    s.picked.append(title);
    if (s.picks.isEmpty()) {
        s.unexpected.append(title);
        return QVariant(); // cancelled
    }
    return s.picks.takeFirst();
}

QStringList picked()
{
    return state().picked;
}

void reset()
{
    state() = TState{};
}

} // namespace notavo::dialogseam
