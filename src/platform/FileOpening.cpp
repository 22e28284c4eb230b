#include "platform/FileOpening.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/SystemCall.h"

#ifdef _WIN32
#include "platform/Windows/FileOpening.inc"
#else
#include "platform/Unix/FileOpening.inc"
#endif
