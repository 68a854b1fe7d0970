/*
 * Starts the player; CTobriApp runs the start and returns the exit code.
 */
#include "tobriapp.h"

int main(int argc, char** argv) {
  CTobriApp app;
  return app.Run(argc, argv);
}
