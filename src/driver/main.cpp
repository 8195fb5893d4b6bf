/*
 * Hands the arguments to run_program, which ends the process through exit itself.
 */
#include "driver/run_driver.h"

int main(int argc, char** argv) {
  midline::run_program(argc, argv);
}
