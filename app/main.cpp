// paperstitch: plays the game from build index 0 (see Game.h for the options).
#include "app/Game.h"

int main(int argc, char** argv) { return app::Main(argc, argv); }
