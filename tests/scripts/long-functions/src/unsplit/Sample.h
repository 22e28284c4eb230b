// A folder that is not yet split: its long function is listed and does not fail the check.
#pragma once

#ifdef SAMPLE_WIDE
inline long branched(long x) {
#else
// The head of an #else branch is not read again: nine lines from the first head, listed.
inline int branched(int x) {
#endif
  x += 1;
  x += 2;
  return x;
}

// Not listed: the branches above close one function.
inline int afterBranched(int x) {
  x += 1;
  return x;
}
