// Rasterises one SVG picture into a square PNG through SDL2_image, the rasteriser the game draws
// its art with; the build makes the 256 x 256 menu icon with it.
//   ludo_svg_to_png in.svg out.png PIXELS
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s in.svg out.png PIXELS\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long pixels = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || pixels < 1 || pixels > 4096) {
        std::fprintf(stderr, "%s: PIXELS must be a whole number from 1 to 4096, not %s\n", argv[0], argv[3]);
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, static_cast<int>(pixels), static_cast<int>(pixels)) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!picture) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], rw ? IMG_GetError() : SDL_GetError());
        return 1;
    }
    const bool saved = IMG_SavePNG(picture, argv[2]) == 0;
    if (!saved) std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], IMG_GetError());
    SDL_FreeSurface(picture);
    return saved ? 0 : 1;
}
