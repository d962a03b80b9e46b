// Anchors the interfaces' meta-objects in this library.
#include "SessionEvents.h"
#include "Shell.h"
#include "SingleInstance.h"
