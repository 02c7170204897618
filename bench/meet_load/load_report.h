#pragma once
// The tables meet_load prints: each figure of the service beside the minimal relay's and the
// direct floor's from the same run, and the ratio.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/meet_load/load_phase.h"
#include "bench/meet_load/load_settings.h"

namespace vesk::meet_load {

struct SizeResults {
  int pairs = 0;
  std::string load_before;
  PhaseFigures direct;
  PhaseFigures relay;
  // In the order of the settings' ways.
  std::vector<PhaseFigures> services;
};

struct JoiningResults {
  std::string load_before;
  PhaseFigures relay;
  std::vector<PhaseFigures> services;
};

void print_size(std::FILE* out, const SizeResults& results, const LoadSettings& settings);
void print_joining(std::FILE* out, const JoiningResults& results, const LoadSettings& settings);
void print_idle(std::FILE* out, const std::vector<PhaseFigures>& services,
                const LoadSettings& settings);
// Why a phase failed, if it did, with its name; true if it did not.
bool print_problems(std::FILE* out, const std::string& name, const PhaseFigures& figures);

}  // namespace vesk::meet_load
