#include "platform/Terminal.h"

#ifdef _WIN32
#include "platform/Windows/Terminal.inc"
#else
#include "platform/Unix/Terminal.inc"
#endif
