// The floor for the page's start: a module of the same toolchain that draws one 320 x 200
// frame in a canvas and notes when it did (window.firstFrameMs), nothing else.
#include <emscripten.h>

#include <cstdint>
#include <vector>

EM_JS(void, show_frame, (const std::uint8_t* rgba, int width, int height), {
  var canvas = document.getElementById('vesk-screen');
  canvas.width = width;
  canvas.height = height;
  var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height),
                                       0, 0);
  window.firstFrameMs = performance.now();
});

// A failed allocation ends the page, as it would any page.
int main() {  // NOLINT(bugprone-exception-escape)
  constexpr int kWidth = 320;
  constexpr int kHeight = 200;
  std::vector<std::uint8_t> rgba(kWidth * kHeight * 4, 255);
  for (std::size_t pixel = 0; pixel < rgba.size(); pixel += 4) {
    rgba[pixel] = 0x55;  // light blue, the title's background
    rgba[pixel + 1] = 0x55;
  }
  show_frame(rgba.data(), kWidth, kHeight);
  return 0;
}
