// Anchors the fakes' meta-objects in this library.
#include "FakePlatform.h"
