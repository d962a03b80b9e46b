#include "ExprLocale.h"

namespace notavo {
TExprLocale TExprLocale::system()
{
    return TExprLocale();
}
} // namespace notavo
