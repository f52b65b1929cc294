// paperstitch: plays the game from build index 0 (see Game.h for the options).
#include "app/Game.h"

int main(int argc, char** argv) {
    host::GameOptions options;
    int code = 0;
    if (!host::ParseCommandLine(argc, argv, options, code)) return code;
    return host::RunGame(options);
}
