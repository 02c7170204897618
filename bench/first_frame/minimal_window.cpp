// The smallest SDL program of our own that shows a frame: the yardstick for a program's start.
// It opens a window and renderer as the SDL backend does, shows one black frame, and with
// TEST_FIRST_FRAME_CLOCK set prints the wall-clock time of that frame to standard error, as the
// suite's programs do. Built by bench/first-frame; not part of the game.

#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int /*argc*/, char** /*argv*/) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("minimal_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    return 1;
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) {
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (std::getenv("TEST_FIRST_FRAME_CLOCK") != nullptr) {
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    std::fprintf(stderr, "first frame at %lld.%09ld\n", static_cast<long long>(clock.tv_sec),
                 clock.tv_nsec);
  }
  // Keep the window a moment, as a program would, then leave.
  for (int round = 0; round < 20; ++round) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    SDL_Delay(5);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
