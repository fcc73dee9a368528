// skin-maker DESCRIPTION OUTPUT.she: writes the skin file that a readable description gives
// (see skin_description.h).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "skin_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: skin-maker DESCRIPTION OUTPUT.she\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "skin-maker: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto bytes = lingqiao::skin::SkinFromDescription(text, &error);
  if (!bytes) {
    std::cerr << "skin-maker: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (!out) {
    std::cerr << "skin-maker: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
