#pragma once
// A driver process ("meet_load --driver MODE ..."): it says "ready", waits for "go" on its
// standard input, does its work, and says "joined" once every pair is set up, "finishing" when
// the first game is over, and at last its report, on its standard output. Its standard input
// closing (the coordinator gone) ends it at once.

#include <string>
#include <vector>

namespace vesk::meet_load {

int run_driver(const std::vector<std::string>& arguments);

}  // namespace vesk::meet_load
