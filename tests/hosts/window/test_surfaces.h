// Plain ARGB8888 surfaces for the window's drawing tests.
#ifndef RAVINELO_TESTS_HOSTS_WINDOW_TEST_SURFACES_H_
#define RAVINELO_TESTS_HOSTS_WINDOW_TEST_SURFACES_H_

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace ravinelo {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

inline Surface NewSurface(int width, int height) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                SDL_PIXELFORMAT_ARGB8888));
}

// The pitch counts bytes and may exceed width * 4, so the row is found in bytes before the cast to
// 32-bit pixels. Nothing checks x and y: they must lie inside the surface.
inline std::uint32_t PixelAt(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(
      static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Alpha is full, as a whole pixel is compared: Argb(0, 255, 0) is 0xFF00FF00. Each part must be 0
// to 255, or it spills into its neighbour.
constexpr std::uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
         std::uint32_t(b);
}

inline constexpr std::uint32_t kBlack = Argb(0, 0, 0);

}  // namespace ravinelo

#endif  // RAVINELO_TESTS_HOSTS_WINDOW_TEST_SURFACES_H_
