#include "core/Clock.h"

namespace notavo {

namespace {
class TSystemClock final : public TClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace

const TClock &TClock::system()
{
    static const TSystemClock clock;
    return clock;
}

} // namespace notavo
