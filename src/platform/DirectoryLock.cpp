#include "platform/DirectoryLock.h"

#if defined(_WIN32)
#include "platform/Windows/DirectoryLock.inc"
#elif defined(SKRY_NODE_PLATFORM)
#include "platform/Node/DirectoryLock.inc"
#else
#include "platform/Unix/DirectoryLock.inc"
#endif
