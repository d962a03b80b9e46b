#pragma once

#include "core/Errors.h"

namespace notavo {

// Raised by the widgets of the notes window when they are asked for a position that their
// list does not have (a tab index, a layer index). Like every core error it carries the text
// the last-chance handler shows to the user.
class EListError : public ECoreError
{
public:
    using ECoreError::ECoreError;
};

} // namespace notavo
