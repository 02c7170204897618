// Writes VESKARON.DAT from the fleet board's geometry: generate_ship_data [output path].
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "game/ship_data.h"
#include "game/ship_data_generator.h"

int main(int argument_count, char** arguments) {
  const std::string path = argument_count > 1 ? arguments[1] : std::string(vesk::kShipDataName);
  // Binary, so that the CR LF line ends reach the file unchanged.
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  const std::string content = vesk::generate_ship_data();
  output.write(content.data(), static_cast<std::streamsize>(content.size()));
  output.close();
  if (!output) {
    std::cerr << "generate_ship_data: cannot write " << path << '\n';
    return 1;
  }
  return 0;
}
