// Anchors the interfaces' meta-objects in this library.
#include "platform/SessionEvents.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/TonePlayer.h"
