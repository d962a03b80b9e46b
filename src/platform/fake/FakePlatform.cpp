// Anchors the fakes' meta-objects in this library.
#include "platform/fake/FakePlatform.h"
