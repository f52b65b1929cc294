// paperstitch: plays the game from build index 0 (see Game.h for the options).
#include "app/Game.h"

int main(int argc, char** argv) {
    app::GameOptions options;
    int code = 0;
    if (!app::ParseCommandLine(argc, argv, options, code)) return code;
    return app::RunGame(options);
}
