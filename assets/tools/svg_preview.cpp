// Renders SVG art through SDL2_image (the same rasteriser the game uses) into one PNG contact sheet,
// over a grey checker so white and transparent parts both show.
//   g++ -std=c++20 assets/tools/svg_preview.cpp $(pkg-config --cflags --libs sdl2 SDL2_image) -o /tmp/svg_preview
//   /tmp/svg_preview out.png TILE_PIXELS [--tint RRGGBB] file.svg...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s out.png tile_pixels [--tint RRGGBB] file.svg...\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    const int tile = std::atoi(argv[2]);
    int first = 3;
    Uint32 tint = 0xFFFFFF;
    if (std::strcmp(argv[first], "--tint") == 0 && argc > first + 1) {
        tint = static_cast<Uint32>(std::strtoul(argv[first + 1], nullptr, 16));
        first += 2;
    }
    std::vector<std::string> files(argv + first, argv + argc);
    const int n = static_cast<int>(files.size());
    const int cols = n < 6 ? n : 6;
    const int rows = (n + cols - 1) / cols;
    const int pad = 8;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * (tile + pad) + pad, rows * (tile + pad) + pad, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < sheet->h; y += 16)
        for (int x = 0; x < sheet->w; x += 16) {
            SDL_Rect r{x, y, 16, 16};
            const Uint8 v = ((x / 16 + y / 16) % 2) ? 0x70 : 0x90;
            SDL_FillRect(sheet, &r, SDL_MapRGB(sheet->format, v, v, v));
        }
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        SDL_RWops* rw = SDL_RWFromFile(files[i].c_str(), "rb");
        SDL_Surface* img = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
        if (!img) {
            std::fprintf(stderr, "%s: %s\n", files[i].c_str(), IMG_GetError());
            ++failures;
            if (rw) SDL_RWclose(rw);
            continue;
        }
        // Fit the picture's longer side to the tile, keeping its aspect.
        const int w = img->w >= img->h ? tile : tile * img->w / img->h;
        const int h = img->h >= img->w ? tile : tile * img->h / img->w;
        SDL_FreeSurface(img);
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        img = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        SDL_SetSurfaceColorMod(img, (tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF);
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{pad + (i % cols) * (tile + pad) + (tile - w) / 2, pad + (i / cols) * (tile + pad) + (tile - h) / 2,
                     w, h};
        SDL_BlitSurface(img, nullptr, sheet, &dst);
        std::printf("%s %dx%d\n", files[i].c_str(), w, h);
        SDL_FreeSurface(img);
    }
    IMG_SavePNG(sheet, out);
    SDL_FreeSurface(sheet);
    return failures ? 1 : 0;
}
