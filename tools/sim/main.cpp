/*
 * Passes the command line to RunSim, whose result becomes the exit status.
 */
#include <iostream>

#include "tools/sim/Sim.h"

int main(int argc, char** argv) {
  // Starting at argv + 1 leaves out the program name.
  return m3::sim::RunSim(m3::sim::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
