// A C++ program that does next to nothing: one line through iostream, as orb prints its screen.
#include <iostream>

int main() {
  std::cout << "trivial\n";
  return 0;
}
