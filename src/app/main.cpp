#include <cstdio>

int main() {
    std::puts("ludo: the game scene is not built yet");
    return 0;
}
