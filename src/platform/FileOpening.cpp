#include "platform/FileOpening.h"

#include <cerrno>

#include "platform/FileSystem.h"

#ifdef _WIN32
#include "platform/Windows/FileOpening.inc"
#else
#include "platform/Unix/FileOpening.inc"
#endif
