// What scripts/long-functions reads as a function, and how it counts, with a limit of 5 lines.
#include <array>
#include <string>

namespace sample {

// Tables are data, however long.
const struct {
  int number;
  const char* name;
} kTable[] = {
    {1, "entry one of a table, which is data and no function"},
    {2, "entry two of a table, which is data and no function"},
    {3, "entry three of a table, which is data and no function"},
    {4, "entry four of a table, which is data and no function"},
    {5, "entry five of a table, which is data and no function"},
    {6, "entry six of a table, which is data and no function"},
};
const std::array<int, 3> kBraced{
    1,
    2,
    3,
};

// A table that a lambda makes: the lambda is measured under the table's name, its list counts as
// its first line: six lines, listed.
const std::array<int, 3> kMade = [] {
  const int first = 1;
  const int second = first + 1;
  const int third = second + 1;
  return std::array<int, 3>{
      first,
      second,
      third,
  };
}();

// Six lines from the head to the closing brace: listed.
int sixLines(int x) {
  x += 1;
  x += 2;
  x += 3;
  return x;
}

// Five: not listed.
int fiveLines(int x) {
  x += 1;
  x += 2;
  return x;
}

// Default arguments are no initializers: six lines, listed.
template <typename T = int>
T withDefault(T x = 1) {
  x += 1;
  x += 2;
  return x;
}

// A table inside a function counts as its first line: four lines.
int withTable(int i) {
  static const char* const kNames[] = {
      "a",
      "b",
  };
  return kNames[i][0];
}

// Braces in texts and comments are none: six lines, listed.
std::string braces() {
  std::string s = "}";  // }
  s += '}';
  /* { */ s += R"({)";
  return s;
}

// A lambda is part of the function around it: seven lines, listed.
int withLambda(int x) {
  const auto twice = [](int y) {
    const int z = 2 * y;
    return z;
  };
  return twice(x);
}

struct Holder {
  // A braced member initializer is not the body: six lines, listed.
  explicit Holder(int v) : value{v}, other(v) {
    value += 1;
    other += 1;
    value += other;
    other += value;
  }
  // A member defined in its class, an operator: six lines, listed.
  int operator()(int x) const {
    x += value;
    x += other;
    x += value;
    return x;
  }
  // operator== has no initializer: six lines, listed.
  bool operator==(const Holder& holder) const {
    const bool same = value == holder.value;
    const bool alike = other == holder.other;
    const bool both = same && alike;
    return both;
  }
  int value;
  int other;
};

}  // namespace sample
