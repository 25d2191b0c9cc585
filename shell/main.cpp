// QUARVEL, the desktop program. The first argument chooses the language:
// "D..." or "d..." German, anything else English.
#include "shell/startup.h"

int main(int argc, char** argv) {
    return quarvel::shell::runProgram(argc, argv);
}
