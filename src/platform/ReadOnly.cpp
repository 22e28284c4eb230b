#include "platform/ReadOnly.h"

#ifdef _WIN32
#include "platform/Windows/ReadOnly.inc"
#else
#include "platform/Unix/ReadOnly.inc"
#endif
