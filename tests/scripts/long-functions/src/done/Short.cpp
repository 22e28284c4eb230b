
// A folder whose functions keep the limit: the check passes when --fail-in names it alone.
int fiveLinesToo(int x) {
  x += 1;
  x += 2;
  return x;
}
