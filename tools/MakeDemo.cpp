// skry_demo DIRECTORY: writes the demo game directory (SAVE0 and ARENA2) into DIRECTORY.
#include <exception>
#include <iostream>

#include "DemoGame.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: skry_demo DIRECTORY\n";
    return 1;
  }
  try {
    demo::writeGame(argv[1]);
  } catch (const std::exception& failure) {
    std::cerr << "skry_demo: " << failure.what() << '\n';
    return 1;
  }
  std::cout << "-- Demo game directory written to " << argv[1] << ".\n";
  return 0;
}
